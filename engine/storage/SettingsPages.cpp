/*
 * Reads key/value rows straight from the bytes of an SQLite database file, without opening it as a
 * database. The scan checks the file header, walks the whole pages in file order, gathers the
 * payload of each cell on an index leaf page, and decodes it as a two-column record. A bad header
 * yields no rows, while a cell that does not decode is skipped alone.
 */
#include "engine/storage/SettingsPages.h"

#include <algorithm>
#include <optional>

namespace engine::storage {
namespace {

// The page layout, as SQLite's file format documents it.
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr size_t kFileHeader = 100;       // on the first page, before its page header
constexpr uint8_t kIndexLeafPage = 0x0a;  // a table without row ids keeps its rows on these
constexpr size_t kLeafPageHeader = 8;
// Cuts off an overflow chain that loops or runs on; a payload that needs more pages is dropped.
constexpr int kMostOverflowPages = 1024;

class Bytes {
public:
    explicit Bytes(std::string_view bytes) : m_bytes(bytes) {}

    size_t size() const { return m_bytes.size(); }
    std::optional<uint64_t> bigEndian(size_t at, size_t width) const {
        if (at + width > m_bytes.size() || at + width < at) return std::nullopt;
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | static_cast<uint8_t>(m_bytes[at + i]);
        return value;
    }
    // An SQLite varint at `at`, moving `at` past it.
    std::optional<uint64_t> varint(size_t& at, size_t end) const {
        uint64_t value = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= end || at >= m_bytes.size()) return std::nullopt;
            const auto byte = static_cast<uint8_t>(m_bytes[at++]);
            // The ninth byte gives all eight bits, since 8 * 7 + 8 = 64. Earlier bytes give seven
            // bits and a continue flag, so 0x81 0x00 reads as 128.
            if (i == 8) return value << 8 | byte;
            value = value << 7 | (byte & 0x7f);
            if ((byte & 0x80) == 0) return value;
        }
        return std::nullopt;
    }
    std::string_view slice(size_t at, size_t length) const { return m_bytes.substr(at, length); }

private:
    std::string_view m_bytes;
};

struct Layout {
    size_t pageSize = 0;
    size_t usable = 0;  // of each page, less the reserved bytes at its end
    size_t pages = 0;
};

std::optional<Layout> layoutOf(const Bytes& file, std::string_view bytes) {
    if (bytes.size() < kFileHeader || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    Layout layout;
    layout.pageSize = *file.bigEndian(16, 2);
    // 65536 does not fit the two-byte field, so the format stores it as 1.
    if (layout.pageSize == 1) layout.pageSize = 65536;
    if (layout.pageSize < 512 || layout.pageSize > 65536 || (layout.pageSize & (layout.pageSize - 1)) != 0)
        return std::nullopt;
    const size_t reserved = *file.bigEndian(20, 1);
    // Keeps usable above 480, so the subtractions from it in payloadAt() cannot wrap below zero.
    if (reserved >= layout.pageSize - 480) return std::nullopt;
    layout.usable = layout.pageSize - reserved;
    // Rounds down, so a cut-off last page is neither scanned nor followed as overflow.
    layout.pages = bytes.size() / layout.pageSize;
    return layout;
}

// The payload of the cell at `at` of the page starting at `page`, overflow pages followed.
std::optional<std::string> payloadAt(const Bytes& file, const Layout& layout, size_t page, size_t at) {
    const size_t pageEnd = page + layout.usable;
    const auto total = file.varint(at, pageEnd);
    if (!total || *total > (1u << 30)) return std::nullopt;
    const size_t u = layout.usable;
    const size_t most = (u - 12) * 64 / 255 - 23;  // kept on the page, for index pages
    size_t local = *total;
    // A longer payload is split so that its overflow pages are filled whole where the page has
    // room. With u = 4096, most is 1002 and least 489: 5000 bytes keep 908 here and put 4092 on
    // one overflow page, but 2000 bytes give k = 2000, so 489 stay.
    if (*total > most) {
        const size_t least = (u - 12) * 32 / 255 - 23;
        const size_t k = least + (*total - least) % (u - 4);
        local = k <= most ? k : least;
    }
    if (at + local > pageEnd) return std::nullopt;
    std::string payload(file.slice(at, local));
    if (local == *total) return payload;
    auto next = file.bigEndian(at + local, 4);
    // An overflow page starts with the number of the next, counted from 1, then holds up to u - 4
    // payload bytes. The length is tested first, so the zero ending a complete chain is not an
    // error.
    for (int hops = 0; payload.size() < *total; ++hops) {
        if (!next || *next == 0 || *next > layout.pages || hops >= kMostOverflowPages) return std::nullopt;
        const size_t overflow = (*next - 1) * layout.pageSize;
        const size_t take = std::min(u - 4, static_cast<size_t>(*total - payload.size()));
        payload += file.slice(overflow + 4, take);
        next = file.bigEndian(overflow, 4);
    }
    return payload;
}

// A record of a text key and an integer or text value.
std::optional<PageRow> rowOf(std::string_view record) {
    const Bytes bytes(record);
    size_t at = 0;
    const auto headerSize = bytes.varint(at, record.size());
    if (!headerSize || *headerSize > record.size() || *headerSize < at) return std::nullopt;
    uint64_t types[2];
    for (uint64_t& type : types) {
        const auto read = bytes.varint(at, *headerSize);
        if (!read) return std::nullopt;
        type = *read;
    }
    if (at != *headerSize) return std::nullopt;  // two columns exactly
    size_t body = *headerSize;
    // Text types are odd and start at 13, with two steps per byte: type 23 is a key of five bytes.
    if (types[0] < 13 || types[0] % 2 == 0) return std::nullopt;
    const size_t keyLength = (types[0] - 13) / 2;
    if (keyLength == 0 || body + keyLength > record.size()) return std::nullopt;
    PageRow row;
    row.key = record.substr(body, keyLength);
    body += keyLength;
    const uint64_t type = types[1];
    static constexpr size_t kIntegerWidth[] = {0, 1, 2, 3, 4, 6, 8};
    if (type >= 1 && type <= 6) {
        const size_t width = kIntegerWidth[type];
        const auto raw = bytes.bigEndian(body, width);
        if (!raw || body + width != record.size()) return std::nullopt;
        // Sign-extended from its width.
        const unsigned shift = 64 - 8 * static_cast<unsigned>(width);
        row.isInteger = true;
        row.integer = static_cast<int64_t>(*raw << shift) >> shift;
    } else if (type == 8 || type == 9) {
        // Types 8 and 9 stand for the integers 0 and 1 themselves and take no body bytes.
        if (body != record.size()) return std::nullopt;
        row.isInteger = true;
        row.integer = type == 9;
    } else if (type >= 13 && type % 2 == 1) {
        const size_t length = (type - 13) / 2;
        if (body + length != record.size()) return std::nullopt;
        row.text = record.substr(body, length);
    } else {
        return std::nullopt;
    }
    return row;
}

}  // namespace

// Rows come back in page order, then cell order, so keys are not sorted across pages, and a key
// found twice is returned twice.
std::vector<PageRow> rowsOnLeafPages(std::string_view bytes) {
    const Bytes file(bytes);
    const auto layout = layoutOf(file, bytes);
    std::vector<PageRow> rows;
    if (!layout) return rows;
    for (size_t number = 1; number <= layout->pages; ++number) {
        const size_t page = (number - 1) * layout->pageSize;
        const size_t header = page + (number == 1 ? kFileHeader : 0);
        if (*file.bigEndian(header, 1) != kIndexLeafPage) continue;
        const size_t cells = *file.bigEndian(header + 3, 2);
        // Where the cell pointers end, counted from the page start as cell offsets are, even on
        // page 1. Three cells there give 100 + 8 + 6 = 114; a smaller offset would point into the
        // headers or the pointers themselves.
        const size_t contentStart = header + kLeafPageHeader + 2 * cells - page;
        if (contentStart > layout->usable) continue;
        for (size_t i = 0; i < cells; ++i) {
            const size_t offset = *file.bigEndian(header + kLeafPageHeader + 2 * i, 2);
            if (offset < contentStart || offset >= layout->usable) continue;
            const auto payload = payloadAt(file, *layout, page, page + offset);
            if (!payload) continue;
            if (auto row = rowOf(*payload)) rows.push_back(std::move(*row));
        }
    }
    return rows;
}

}  // namespace engine::storage
