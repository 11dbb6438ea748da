#include "cp1250.h"

#include <stdexcept>

namespace wz::bench {

namespace {

struct Mapping {
    unsigned char lead, trail, cp1250;
};

// The accented letters of Hungarian as UTF-8 pairs.
constexpr Mapping kLetters[] = {
    {0xC3, 0x81, 0xC1}, {0xC3, 0xA1, 0xE1}, // Á á
    {0xC3, 0x89, 0xC9}, {0xC3, 0xA9, 0xE9}, // É é
    {0xC3, 0x8D, 0xCD}, {0xC3, 0xAD, 0xED}, // Í í
    {0xC3, 0x93, 0xD3}, {0xC3, 0xB3, 0xF3}, // Ó ó
    {0xC3, 0x96, 0xD6}, {0xC3, 0xB6, 0xF6}, // Ö ö
    {0xC5, 0x90, 0xD5}, {0xC5, 0x91, 0xF5}, // Ő ő
    {0xC3, 0x9A, 0xDA}, {0xC3, 0xBA, 0xFA}, // Ú ú
    {0xC3, 0x9C, 0xDC}, {0xC3, 0xBC, 0xFC}, // Ü ü
    {0xC5, 0xB0, 0xDB}, {0xC5, 0xB1, 0xFB}, // Ű ű
};

} // namespace

void appendCp1250(std::string& out, std::string_view utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        bool found = false;
        if (i + 1 < utf8.size()) {
            auto t = static_cast<unsigned char>(utf8[i + 1]);
            for (const Mapping& m : kLetters) {
                if (m.lead == c && m.trail == t) {
                    out.push_back(static_cast<char>(m.cp1250));
                    found = true;
                    break;
                }
            }
        }
        if (!found) throw std::invalid_argument("no cp1250 byte for text: " + std::string(utf8));
        ++i;
    }
}

std::string toCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendCp1250(out, utf8);
    return out;
}

} // namespace wz::bench
