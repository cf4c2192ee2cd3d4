// Scene layers and the loader steps that prepare them.
//
//   init_screenshot_textures();                          // loading phase
//   draw_screenshot_panels(order, row, start, t, dt);    // each frame of its scene
#pragma once

// ---- Screenshot panels: the mail reader under the second transmission page ----
// Loader step: uploads the two four-panel screenshots (raw images 1..8) as eight
// textures that live for the whole run. Always 1.
int init_screenshot_textures();
// Layer: draws the message list for orders up to 15, the opened message from the
// first frame past order 15 on (it never switches back), over screen rows 40..424.
int draw_screenshot_panels(int order, int row, int scene_start, int time_ms, int frame_ms);
