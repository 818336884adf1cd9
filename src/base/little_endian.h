// Little-endian field access for file formats read byte by byte (ABF headers, sections).
//
// Every read copies the bytes (memcpy), so fields may sit at any offset, aligned or not; the
// caller guarantees that the field lies inside the buffer.
#pragma once

#include <cstdint>
#include <cstring>

namespace mv {

inline uint16_t loadU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline int16_t loadI16(const unsigned char* p) {
    return static_cast<int16_t>(loadU16(p));
}

inline uint32_t loadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t loadI32(const unsigned char* p) {
    return static_cast<int32_t>(loadU32(p));
}

inline int64_t loadI64(const unsigned char* p) {
    const uint64_t lo = loadU32(p);
    const uint64_t hi = loadU32(p + 4);
    return static_cast<int64_t>(lo | (hi << 32));
}

inline float loadF32(const unsigned char* p) {
    const uint32_t bits = loadU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void storeU16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void storeI16(unsigned char* p, int16_t v) {
    storeU16(p, static_cast<uint16_t>(v));
}

inline void storeU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

inline void storeI32(unsigned char* p, int32_t v) {
    storeU32(p, static_cast<uint32_t>(v));
}

inline void storeF32(unsigned char* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    storeU32(p, bits);
}

}  // namespace mv
