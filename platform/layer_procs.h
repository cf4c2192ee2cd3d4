// Extension look-ups under the GL layer (platform/ only): the layer stands in for the driver.
#pragma once
// The layer's function for a GL extension name, or null when the layer has none.
void* platform_layer_proc_address(const char* name);
