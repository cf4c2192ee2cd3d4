// Widening of the device's 32-bit byte count.
#include "platform/byte_count.h"

uint64_t widen_byte_count(uint64_t last, uint32_t count) {
    const uint32_t low = uint32_t(last);
    // Unsigned 32-bit difference: how far count lies ahead of the last low half, modulo 4 GiB.
    const uint32_t ahead = count - low;
    if (ahead < 0x80000000u) return last + ahead;
    return last;  // behind: a stale reading
}
