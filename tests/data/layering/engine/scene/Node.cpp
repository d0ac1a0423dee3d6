#include "engine/director/Director.h"
