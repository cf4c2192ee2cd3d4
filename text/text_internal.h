// Helpers shared by the text layers (not part of what the subsystem offers).
#pragma once

// Pushes every attribute group, turns culling and depth testing off, enables
// colour material, and loads a width x height view with y downwards and an
// identity model-view. The caller pops the attributes.
void begin_2d(double width, double height);
