#include "account/Captcha.h"

#include <utility>

#include "app/ScreenHelpers.h"
#include "app/ScreenWidgets.h"
#include "app/Session.h"
#include "engine/base/Log.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"
#include "net/Encoding.h"
#include "net/JsonReader.h"

namespace {

constexpr int kCodeLength = 3;
constexpr int kImageHeight = 38;
constexpr int kImageWidth = 90;
// The region of the picture shown; a smaller picture is stretched to it.
constexpr engine::Rect kImageRegion{0.5f, 0.5f, 131, 60};
constexpr const char* kFailed = "Lấy dữ liệu không thành công";

std::string withoutLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

int s_captchaCount = 0;

}  // namespace

std::unique_ptr<Captcha> Captcha::buildInto(engine::Node& form, engine::ui::Widget& panel,
                                            const char* entryName, const char* placementName,
                                            Placement placement, const std::string& editBackground,
                                            Refusal refusal) {
    auto entry = panel.getChildByNameRecursive(entryName);
    auto at = panel.getChildByNameRecursive(placementName);
    if (!entry || !at) {
        engine::log("%s: no widget %s or %s", panel.getName().c_str(), entryName, placementName);
        return nullptr;
    }
    if (placement == Placement::Hidden) at->setVisible(false);
    auto captcha = std::make_unique<Captcha>(form, *entry, *at, editBackground, refusal);
    captcha->refresh();
    return captcha;
}

Captcha::Captcha(engine::Node& form, engine::ui::Widget& entryPlaceholder, const engine::Node& placement,
                 const std::string& editBackground, Refusal refusal)
    : m_form(form.weak_from_this()),
      m_imagePosition(placement.getPosition()),
      m_refusal(refusal),
      m_textureKey("captcha/" + std::to_string(++s_captchaCount)) {
    m_entryBox = createFormEditBox(entryPlaceholder, editBackground, "Mã xác nhận", false, kCodeLength);
}

Captcha::~Captcha() = default;

void Captcha::refresh() {
    const auto form = m_form.lock();
    if (!form) return;
    const std::string address = g_szUrlCaptcha + "?length=" + std::to_string(kCodeLength) +
                                "&height=" + std::to_string(kImageHeight) +
                                "&width=" + std::to_string(kImageWidth) +
                                "&verify=" + percentEncode(m_verify);
    // The form owns this captcha for its whole life: while the form lives, so does `this`.
    Http::httpGet(
        [weakForm = m_form, this](engine::HttpClient*, std::shared_ptr<engine::HttpResponse> response) {
            const auto owner = weakForm.lock();
            if (!owner) return;
            removeLoading(*owner);
            if (const std::string message = takeReply(response); !message.empty())
                showMessage(*owner, message);
        },
        address, kRequestTag, Http::Cookie::None);
    addLoading(*form);
}

std::string Captcha::takeReply(const std::shared_ptr<engine::HttpResponse>& response) {
    if (!response) return "";
    const std::string body = Http::getJson(response);
    if (body.empty()) return kFailed;
    if (!response->succeeded()) return m_refusal == Refusal::BodyText ? body : kFailed;

    const rapidjson::Document document = JsonReader::parse(body);
    const JsonReader reply(document);
    // Anything but the two strings is not a captcha; the old one stays usable.
    if (document.HasParseError() || reply.elements().size() != 2 || !reply.element(0).isText() ||
        !reply.element(1).isText())
        return "";
    const std::string verify = reply.element(0).text();
    const std::string bytes = base64_decode(withoutLineBreaks(reply.element(1).text()));
    auto& cache = engine::TextureCache::instance();
    auto texture = cache.addImageBytes(m_textureKey, bytes);
    // The sprite keeps the texture; the cache must not keep every picture ever fetched.
    cache.removeTexture(m_textureKey);
    // A token without its picture would ask the player for a code they cannot see.
    if (!texture) return "";

    auto image = engine::Sprite::createWithTexture(std::move(texture), kImageRegion);
    image->setContentSize(kImageRegion.size);
    image->setPosition(m_imagePosition);
    if (m_image) m_image->removeFromParent();
    m_image = std::move(image);
    if (auto* parent = m_entryBox->getParent()) parent->addChild(m_image, m_entryBox->getLocalZOrder());
    m_verify = verify;
    return "";
}

std::string Captcha::getCode() const {
    return m_entryBox->getText();
}
