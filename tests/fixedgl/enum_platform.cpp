/*
 * Expands the same list with the platform's values and counts the entries.
 */
#include <GL/gl.h>
#include <GL/glu.h>

#include "tests/fixedgl/enum_tables.h"

#define FGL_NAME(name) {#name, (unsigned long long)(name)},
const EnumValue kPlatformEnums[] = {
#include "tests/fixedgl/enum_names.inc"
};
const int kEnumCount = int(sizeof kPlatformEnums / sizeof kPlatformEnums[0]);
