#pragma once
// The code page of a table: stored bytes <-> UTF-8. Field widths count bytes, which for the
// single-byte code pages we write are characters. A character the code page cannot hold is
// reported, never replaced, so nothing is silently written as garbage.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wz::store {

// Appends the UTF-8 encoding of one code point.
void appendUtf8(uint32_t cp, std::string& out);

class CodePage {
public:
    // The code page a table's language-driver byte (header offset 29) names. Bytes we do not
    // know (and 0x00, "none") read as ISO-8859-1, which keeps every byte as it is.
    static const CodePage& forDriverByte(uint8_t ldid);
    // Empty when the byte names a code page of the dBase and FoxPro list; otherwise which code
    // page forDriverByte() assumes and why, for the service tool to say.
    static std::string assumedFor(uint8_t ldid);
    // What we create: Windows-1250, driver byte 0xC8.
    static const CodePage& windows1250();
    // By name ("cp852", "iso8859-1", "big5" ...), for tables whose code page comes from
    // elsewhere (a .cpg file, the user). nullptr when unknown.
    static const CodePage* forName(std::string_view name);

    uint8_t driverByte() const { return driverByte_; }
    const std::string& name() const { return name_; }
    bool singleByte() const { return singleByte_; }

    std::string decode(std::string_view bytes) const;
    void decodeAppend(std::string_view bytes, std::string& out) const;
    // Appends the encoding of utf8 to out. False when a character cannot be held (or utf8 is
    // not valid UTF-8); *badIndex is then the byte offset of that character in utf8.
    bool encode(std::string_view utf8, std::string& out, size_t* badIndex) const;
    // For a single-byte code page: the encoding of utf8 cut at `width` bytes into out, which
    // holds at least width bytes; returns how many it wrote. nullopt as encode() fails, for a
    // character past the width too.
    std::optional<size_t> encodeCut(std::string_view utf8, char* out, size_t width,
                                    size_t* badIndex) const;

    CodePage(std::string name, std::string icuName, uint8_t driverByte);
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

private:
    struct Utf8Char {
        char bytes[4];
        uint8_t len;
    };
    std::string name_;
    std::string icuName_;
    uint8_t driverByte_;
    bool singleByte_ = true;
    std::array<Utf8Char, 256> decodeTable_{};
    std::unordered_map<uint32_t, uint8_t> encodeMap_;
    // encodeMap_ for the letters below kEncodeTable, byte + 1 (0: none): every accented
    // letter of a record written goes through it.
    static constexpr uint32_t kEncodeTable = 0x2200;
    std::vector<uint16_t> encodeTable_;
    std::optional<uint8_t> encodeChar(uint32_t cp) const {
        if (cp < kEncodeTable) {
            if (encodeTable_.empty() || encodeTable_[cp] == 0) return std::nullopt;
            return uint8_t(encodeTable_[cp] - 1);
        }
        auto it = encodeMap_.find(cp);
        if (it == encodeMap_.end()) return std::nullopt;
        return it->second;
    }

    void decodeMultiByte(std::string_view bytes, std::string& out) const;
    bool encodeMultiByte(std::string_view utf8, std::string& out, size_t* badIndex) const;
};

} // namespace wz::store
