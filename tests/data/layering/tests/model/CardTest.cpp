#include "play/Screen.h"
