// The captcha a form shows before it sends a request to the portal: the entry box made over its
// placeholder image, the picture fetched with the tag "GetCaptcha", and the verify token that came
// with that picture. It builds itself into the form, which owns it for the form's whole life; while
// a picture is fetched the form shows its waiting dialog, and a failed fetch shows the form's
// message dialog.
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

    // Where the picture stands in the form's layout: a part of the look, or a marker hidden once
    // its position is read.
    enum class Placement { Shown, Hidden };

    // Builds the captcha into `form` over the widgets below `panel` named `entryName` (the entry
    // box's placeholder, hidden; the box is added beside it in its parent) and `placementName`
    // (where the picture goes, in the box's parent), and fetches the first picture. Null, logged,
    // when the panel lacks either.
    static std::unique_ptr<Captcha> buildInto(engine::Node& form, engine::ui::Widget& panel,
                                              const char* entryName, const char* placementName,
                                              Placement placement, const std::string& editBackground,
                                              Refusal refusal);
    Captcha(engine::Node& form, engine::ui::Widget& entryPlaceholder, const engine::Node& placement,
            const std::string& editBackground, Refusal refusal);
    ~Captcha();
    Captcha(const Captcha&) = delete;
    Captcha& operator=(const Captcha&) = delete;

    // Fetches a new picture, sending the verify token of the one shown now (empty before the first).
    void refresh();

    const std::string& getVerify() const { return m_verify; }
    // The code as the player typed it.
    std::string getCode() const;
    const std::shared_ptr<engine::ui::EditBox>& getEntryBox() const { return m_entryBox; }
    // Null until a picture has arrived.
    const std::shared_ptr<engine::Sprite>& getImage() const { return m_image; }

private:
    // A good reply replaces the picture and the token. Returns the message the form shows, empty
    // for none. Failures leave the picture and token as they were.
    std::string takeReply(const std::shared_ptr<engine::HttpResponse>& response);

    std::weak_ptr<engine::Node> m_form;
    std::shared_ptr<engine::ui::EditBox> m_entryBox;
    std::shared_ptr<engine::Sprite> m_image;
    engine::Vec2 m_imagePosition;
    Refusal m_refusal;
    std::string m_verify;
    std::string m_textureKey;  // this captcha's own, so that two forms never share a picture
};
