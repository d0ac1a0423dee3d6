#pragma once

// Every timed action of the engine.
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Animate.h"
#include "engine/actions/BezierTo.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Fade.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
