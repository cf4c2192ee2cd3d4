// The values of every enumerant in enum_names.inc, once as the platform's GL
// headers define them and once as the layer's own headers do (two translation
// units, since the two headers cannot meet in one).
#pragma once

struct EnumValue {
    const char* name;
    unsigned long long value;
};
extern const EnumValue kPlatformEnums[];
extern const EnumValue kLayerEnums[];
extern const int kEnumCount;
