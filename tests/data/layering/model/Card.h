#pragma once

#include "engine/scene/Node.h"
#include "play/Screen.h"
