// Reading what the servers send: a value that may be absent, where a missing key, a step into
// something that is not an object or an array, or a value of another JSON type reads as the empty
// text, 0 or false. No read fails and none throws, whatever the document holds.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class JsonReader {
public:
    // Parses iteratively, so that no nesting of a text from the network can exhaust the stack. The
    // document has a parse error when the text is not one JSON document.
    static rapidjson::Document parse(std::string_view text);

    // Nothing: every read gives the empty text, 0 or false.
    JsonReader() = default;
    JsonReader(const rapidjson::Value& value) : m_value(&value) {}
    explicit JsonReader(const rapidjson::Value* value) : m_value(value) {}

    // The value of the member, or nothing when this is no object or has no such member.
    JsonReader member(std::string_view key) const;
    // The element at the index, or nothing when this is no array or is shorter.
    JsonReader element(size_t index) const;

    // The whole text, NULs included.
    std::string text() const;
    // A number within 32 bits; a fraction, or a number beyond, reads as 0.
    int int32() const;
    // A number within signed 64 bits; a fraction, or an unsigned number above the largest signed
    // one, reads as 0.
    int64_t int64() const;
    bool flag() const;
    // Any number, whole ones included.
    double number() const;
    // A 32-bit number written as a JSON number or as a text that is wholly its decimal digits
    // (a minus allowed); nothing for anything else, a missing value included.
    std::optional<int> int32OrDecimal() const;

    // For a reader that must tell a missing or mistyped value from a 0 or an empty text.
    bool present() const { return m_value != nullptr; }
    bool isObject() const { return m_value && m_value->IsObject(); }
    bool isArray() const { return m_value && m_value->IsArray(); }
    bool isText() const { return m_value && m_value->IsString(); }
    // The value itself; null when nothing.
    const rapidjson::Value* value() const { return m_value; }

    // The elements of an array; none when this is no array.
    class Elements {
    public:
        class Iterator {
        public:
            explicit Iterator(const rapidjson::Value* at) : m_at(at) {}
            JsonReader operator*() const { return JsonReader(*m_at); }
            Iterator& operator++() {
                ++m_at;
                return *this;
            }
            bool operator==(const Iterator& other) const = default;

        private:
            const rapidjson::Value* m_at;
        };

        Elements(const rapidjson::Value* first, const rapidjson::Value* last)
            : m_first(first), m_last(last) {}
        Iterator begin() const { return Iterator(m_first); }
        Iterator end() const { return Iterator(m_last); }
        size_t size() const { return static_cast<size_t>(m_last - m_first); }
        bool empty() const { return m_first == m_last; }

    private:
        const rapidjson::Value* m_first;
        const rapidjson::Value* m_last;
    };
    Elements elements() const;

private:
    const rapidjson::Value* m_value = nullptr;
};
