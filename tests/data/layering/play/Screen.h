#include "engine/base/Ref.h"
#include "model/Card.h"
