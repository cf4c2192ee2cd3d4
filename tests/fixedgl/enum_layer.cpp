/*
 * Expands the shared name list into a table of layer values.
 */
#include "fixedgl/include/GL/gl.h"
#include "fixedgl/include/GL/glu.h"

#include "tests/fixedgl/enum_tables.h"

#define FGL_NAME(name) {#name, (unsigned long long)(name)},
const EnumValue kLayerEnums[] = {
#include "tests/fixedgl/enum_names.inc"
};
