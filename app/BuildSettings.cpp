/*
 * Turns the JSON settings file into a checked BuildSettings and keeps the copy the rest of the
 * program reads. Loading reads the whole file and parses it into a local value, which reaches the
 * caller only after every check has passed; the first failing check ends the work with a message
 * naming the key or fault. Installing is a separate step, so a rejected file leaves the settings
 * in use untouched. The installed copy has no lock, so install it before other threads read it.
 */
#include "app/BuildSettings.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <sstream>

namespace {

// Holds the struct's defaults until installBuildSettings() runs.
BuildSettings g_buildSettings;

// A missing key, a value of another type and an empty text all give the same error, and `out` is
// then left unchanged.
bool readText(const rapidjson::Value& root, const char* key, std::string& out, std::string& error) {
    auto it = root.FindMember(key);
    if (it == root.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) {
        error = std::string("\"") + key + "\" must be a non-empty text";
        return false;
    }
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

bool readAddress(const rapidjson::Value& root, const char* key, std::string& out, std::string& error) {
    if (!readText(root, key, out, error)) return false;
    // rfind with position 0 matches only at the start, so this is a prefix test; it is
    // case-sensitive.
    if (out.rfind("http://", 0) != 0 && out.rfind("https://", 0) != 0) {
        error = std::string("\"") + key + "\" must be an http:// or https:// address";
        return false;
    }
    while (out.size() > 8 && out.back() == '/')
        out.pop_back();
    return true;
}

// Optional means the key may be absent, which keeps the value `out` already has. A key that is
// present with null or an empty text is still an error.
bool readOptionalText(const rapidjson::Value& root, const char* key, std::string& out, std::string& error) {
    if (!root.HasMember(key)) return true;
    return readText(root, key, out, error);
}

bool readOptionalAddress(const rapidjson::Value& root, const char* key, std::string& out,
                         std::string& error) {
    if (!root.HasMember(key)) return true;
    return readAddress(root, key, out, error);
}

}  // namespace

bool isRendererKind(const std::string& kind) {
    return kind == "auto" || kind == "accelerated" || kind == "software";
}

bool parseBuildSettings(const std::string& json, BuildSettings& out, std::string& error) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError()) {
        error = std::string("not valid JSON at byte ") + std::to_string(doc.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject()) {
        error = "the settings must be a JSON object";
        return false;
    }
    BuildSettings s;
    // The || chain stops at the first failure, so `error` describes the first bad key in this
    // order. A new required key makes every existing settings file without it fail.
    if (!readAddress(doc, "configHostPrimary", s.configHostPrimary, error) ||
        !readAddress(doc, "configHostSecondary", s.configHostSecondary, error) ||
        !readText(doc, "apiKey", s.apiKey, error) ||
        !readAddress(doc, "statisticsHost", s.statisticsHost, error) ||
        !readText(doc, "passwordResetHost", s.passwordResetHost, error) ||
        !readAddress(doc, "portalMobileSite", s.portalMobileSite, error) ||
        !readAddress(doc, "paymentSite", s.paymentSite, error) ||
        !readAddress(doc, "storeWebHost", s.storeWebHost, error) ||
        !readOptionalText(doc, "facebookTestId", s.facebookTestId, error) ||
        !readOptionalText(doc, "facebookTestAccessToken", s.facebookTestAccessToken, error) ||
        !readOptionalText(doc, "facebookTestName", s.facebookTestName, error) ||
        !readOptionalAddress(doc, "facebookTestAvatarUrl", s.facebookTestAvatarUrl, error) ||
        !readOptionalAddress(doc, "devServerHost", s.devServerHost, error) ||
        !readOptionalAddress(doc, "smsGateway", s.smsGateway, error) ||
        !readOptionalText(doc, "renderer", s.renderer, error))
        return false;
    // Runs even when the key is absent, so the struct's default must be one of the accepted kinds
    // too.
    if (!isRendererKind(s.renderer)) {
        error = "\"renderer\" must be \"auto\", \"accelerated\" or \"software\"";
        return false;
    }
    // Half an identity would be a login the server refuses, later and less clearly.
    if (s.facebookTestId.empty() != s.facebookTestAccessToken.empty()) {
        error = "\"facebookTestId\" and \"facebookTestAccessToken\" must be given together";
        return false;
    }
    // size() counts bytes, so a character outside ASCII, two or more bytes in UTF-8, is refused.
    if (s.apiKey.size() != 1) {
        error = "\"apiKey\" must be exactly one character";
        return false;
    }
    auto port = doc.FindMember("passwordResetPort");
    // IsInt is tested before GetInt, which requires an integer. The text "443" and the number
    // 443.0 are both refused.
    if (port == doc.MemberEnd() || !port->value.IsInt() || port->value.GetInt() < 1 ||
        port->value.GetInt() > 65535) {
        error = "\"passwordResetPort\" must be a port number from 1 to 65535";
        return false;
    }
    s.passwordResetPort = port->value.GetInt();
    // The only write to `out`: on each failure above, the caller's settings keep their old values.
    out = std::move(s);
    return true;
}

bool loadBuildSettings(const std::string& path, BuildSettings& out, std::string& error) {
    // Binary mode keeps the bytes as stored, so the offset in a parse error matches the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the file";
        return false;
    }
    std::ostringstream text;
    // An empty file yields an empty text, which the parser then reports as invalid JSON.
    text << file.rdbuf();
    return parseBuildSettings(text.str(), out, error);
}

// Returns a reference to the global itself, so a holder sees the new values after another install;
// copy what must not change.
const BuildSettings& buildSettings() {
    return g_buildSettings;
}

void installBuildSettings(const BuildSettings& settings) {
    g_buildSettings = settings;
}
