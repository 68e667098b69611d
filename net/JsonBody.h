// The JSON bodies the forms post: one object whose members are written in the order they are added,
// every text escaped, so that nothing a player types can change the shape of the request.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>

class JsonBody {
public:
    JsonBody() : m_writer(m_buffer) { m_writer.StartObject(); }

    JsonBody& text(const char* key, const std::string& value) {
        m_writer.Key(key);
        m_writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }

    JsonBody& number(const char* key, int64_t value) {
        m_writer.Key(key);
        m_writer.Int64(value);
        return *this;
    }

    // The finished object; call once, after the last member.
    std::string str() {
        m_writer.EndObject();
        return std::string(m_buffer.GetString(), m_buffer.GetSize());
    }

private:
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};
