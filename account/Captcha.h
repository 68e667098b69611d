// The captcha a form shows before it sends a request to the portal: the entry box made over its
// placeholder image, the picture fetched with the tag "GetCaptcha", and the verify token that came
// with that picture. The form owns one, sends through it and hands it the replies so tagged; the
// form's own waiting and message dialogs stay the form's.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "net/Http.h"

namespace engine {
class HttpResponse;
class Node;
class Sprite;
}  // namespace engine

namespace engine::ui {
class EditBox;
class Widget;
}  // namespace engine::ui

class Captcha {
public:
    static constexpr const char* kRequestTag = "GetCaptcha";
    // What an unsuccessful reply with a body shows: the portal's text, or the fixed failure text.
    enum class Refusal { BodyText, Fixed };

    // Hides the placeholder and adds the entry box over it, beside it in its parent. The picture is
    // later shown at the position of `placement`, in the box's parent.
    Captcha(engine::ui::Widget& entryPlaceholder, const engine::Node& placement,
            const std::string& editBackground, Refusal refusal);
    ~Captcha();
    Captcha(const Captcha&) = delete;
    Captcha& operator=(const Captcha&) = delete;

    // Sends the fetch, with the verify token of the picture shown now (empty before the first).
    void send(Http::Completion completion) const;

    // Takes a reply tagged "GetCaptcha": a good one replaces the picture and the token. Returns the
    // message the form should show, empty for none. Failures leave the picture and token as they were.
    std::string takeReply(const std::shared_ptr<engine::HttpResponse>& response);

    const std::string& getVerify() const { return m_verify; }
    // The code as the player typed it.
    std::string getCode() const;
    const std::shared_ptr<engine::ui::EditBox>& getEntryBox() const { return m_entryBox; }
    // Null until a picture has arrived.
    const std::shared_ptr<engine::Sprite>& getImage() const { return m_image; }

private:
    std::shared_ptr<engine::ui::EditBox> m_entryBox;
    std::shared_ptr<engine::Sprite> m_image;
    engine::Vec2 m_imagePosition;
    Refusal m_refusal;
    std::string m_verify;
    std::string m_textureKey;  // this captcha's own, so that two forms never share a picture
};
