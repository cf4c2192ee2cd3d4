// Fixture for the floor check: a graphics file reaching up into the program.
#include "core/arena.h"
#include "host/show.h"
