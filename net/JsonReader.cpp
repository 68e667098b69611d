/*
 * Reads a parsed document through pointers into it, copying only text. A step that finds nothing
 * yields a reader holding null, and each read tests for null first, so steps can be chained
 * without checks between them. The document must outlive the readers taken from it.
 */
#include "net/JsonReader.h"

#include <charconv>

rapidjson::Document JsonReader::parse(std::string_view text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return document;
}

JsonReader JsonReader::member(std::string_view key) const {
    if (!m_value || !m_value->IsObject()) return {};
    // Borrows the key's bytes together with their length, so the key needs no terminating NUL and
    // is not copied for the lookup.
    const rapidjson::Value name(
        rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
    const auto found = m_value->FindMember(name);
    return found == m_value->MemberEnd() ? JsonReader() : JsonReader(found->value);
}

JsonReader JsonReader::element(size_t index) const {
    if (!m_value || !m_value->IsArray() || index >= m_value->Size()) return {};
    return JsonReader((*m_value)[static_cast<rapidjson::SizeType>(index)]);
}

std::string JsonReader::text() const {
    if (!m_value || !m_value->IsString()) return {};
    return std::string(m_value->GetString(), m_value->GetStringLength());
}

int JsonReader::int32() const {
    return m_value && m_value->IsInt() ? m_value->GetInt() : 0;
}

int64_t JsonReader::int64() const {
    return m_value && m_value->IsInt64() ? m_value->GetInt64() : 0;
}

bool JsonReader::flag() const {
    return m_value && m_value->IsBool() && m_value->GetBool();
}

double JsonReader::number() const {
    return m_value && m_value->IsNumber() ? m_value->GetDouble() : 0;
}

std::optional<int> JsonReader::int32OrDecimal() const {
    if (!m_value) return std::nullopt;
    if (m_value->IsInt()) return m_value->GetInt();
    if (!m_value->IsString()) return std::nullopt;
    const char* first = m_value->GetString();
    const char* last = first + m_value->GetStringLength();
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The number must use up the whole text: "-12" gives -12, but "12a" stops early, "2147483648"
    // overflows and "+5" matches no digits, so these give nothing.
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return value;
}

JsonReader::Elements JsonReader::elements() const {
    // Two equal pointers form an empty range, so a loop over it runs zero times.
    if (!m_value || !m_value->IsArray()) return Elements(nullptr, nullptr);
    return Elements(m_value->Begin(), m_value->End());
}
