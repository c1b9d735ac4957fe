/*
 * Lays out a PE32 file byte by byte, so that tests can read a known version and then damage chosen
 * places. bytes() links the headers, one section and a three-level resource tree to a version
 * block, and the fields vary the version, the header magic and the parts present. The offsets are
 * constants that tests use to find a field or a place to cut.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// A small PE32 image with one resource section holding a version resource.
struct PeTestImage {
    // The high word comes first: 0x00010002 and 0x00030004 read as 1.2.3.4.
    uint32_t versionMs = 0x00010002;
    uint32_t versionLs = 0x00030004;
    uint16_t optionalMagic = 0x10B;
    bool withResources = true;
    bool withFixedInfo = true;

    static constexpr size_t PeOffset = 0x40;
    static constexpr size_t OptionalOffset = PeOffset + 24;
    // 96 bytes of fixed fields and 16 directories of 8 bytes.
    static constexpr size_t OptionalSize = 224;
    static constexpr size_t SectionTable = OptionalOffset + OptionalSize;
    static constexpr size_t ResourceOffset = 0x200;
    static constexpr uint32_t ResourceRva = 0x1000;
    static constexpr size_t VersionBlock = 0x58;

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> image(ResourceOffset + 0x100, 0);
        auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&image[at], &v, 2); };
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&image[at], &v, 4); };
        image[0] = 'M';
        image[1] = 'Z';
        put32(0x3C, PeOffset);
        std::memcpy(&image[PeOffset], "PE\0\0", 4);
        put16(PeOffset + 4, 0x14C);
        put16(PeOffset + 6, 1);
        put16(PeOffset + 20, OptionalSize);
        put16(OptionalOffset, optionalMagic);
        put32(OptionalOffset + 92, 16);
        // The block's 6-byte header and 32-byte key end at 38, padded to 40 for alignment; the
        // fixed info takes 52 more.
        const size_t versionSize = 40 + (withFixedInfo ? 52 : 0);
        const size_t resourceSize = VersionBlock + versionSize;
        if (withResources) {
            put32(OptionalOffset + 96 + 16, ResourceRva);
            put32(OptionalOffset + 96 + 20, uint32_t(resourceSize));
        }
        std::memcpy(&image[SectionTable], ".rsrc\0\0\0", 8);
        put32(SectionTable + 8, 0x100);
        put32(SectionTable + 12, ResourceRva);
        put32(SectionTable + 16, 0x100);
        put32(SectionTable + 20, ResourceOffset);

        const size_t r = ResourceOffset;
        put16(r + 14, 1);
        put32(r + 16, 16);
        // The high bit marks an offset to a further directory, counted from the section start.
        put32(r + 20, 0x80000000u | 0x18);
        put16(r + 0x18 + 14, 1);
        put32(r + 0x28, 1);
        put32(r + 0x2C, 0x80000000u | 0x30);
        put16(r + 0x30 + 14, 1);
        put32(r + 0x40, 0x409);
        put32(r + 0x44, 0x48);
        // Unlike the tree's offsets this is an RVA: 0x1058 - 0x1000 + 0x200 gives file offset
        // 0x258.
        put32(r + 0x48, ResourceRva + VersionBlock);
        put32(r + 0x4C, uint32_t(versionSize));

        const size_t v = r + VersionBlock;
        put16(v, uint16_t(versionSize));
        put16(v + 2, withFixedInfo ? 52 : 0);
        const char16_t key[] = u"VS_VERSION_INFO";
        std::memcpy(&image[v + 6], key, sizeof(key));
        if (withFixedInfo) {
            put32(v + 40, 0xFEEF04BD);
            put32(v + 44, 0x00010000);
            put32(v + 48, versionMs);
            put32(v + 52, versionLs);
        }
        return image;
    }
};
