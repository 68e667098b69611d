// The lobby's small popups, one class for five jobs chosen by the type given at creation: the
// gift-code form opened by the home screen (type 14), which redeems a code against the portal and
// raises "EventGiftCode" with the amount credited when it goes, and four information panels
// opened by the side menu with its button's tag (types 10 to 13: hot events, scratch-card
// exchange, cards for cash, inviting friends), which open a web page or ask the host to invite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "net/Http.h"

namespace engine {
class HttpResponse;
}  // namespace engine

namespace engine::ui {
class EditBox;
}  // namespace engine::ui

class Captcha;

class PopupLayer : public engine::Node {
public:
    static constexpr int kTypeEvent = 10;
    static constexpr int kTypeCardExchange = 11;
    static constexpr int kTypeMoneyExchange = 12;
    static constexpr int kTypeInvite = 13;
    static constexpr int kTypeGiftCode = 14;

    static constexpr const char* kLayout = "LayerPopup.csb";
    static constexpr const char* kInfoPanel = "pnlTopup";
    static constexpr const char* kGiftCodePanel = "pnlGiftCode";
    static constexpr const char* kRequestGiftCode = "SendGiftCode";

    // What the player reads when the portal's answer to a code cannot be trusted: no whole
    // "ResponseStatus", or a refusal without its "Message" text.
    static constexpr const char* kMessageNotRedeemed =
        "Nhận GiftCode không thành công. Bạn vui lòng thử lại!";

    // The built popup of that type; the gift-code form has sent its first captcha fetch. A type
    // outside 10 to 14 shows the empty frame of the information panels with its close button.
    static std::shared_ptr<PopupLayer> create(int type);
    explicit PopupLayer(int type);
    ~PopupLayer() override;

    // The title of an information panel, empty for the gift-code form and unknown types.
    static std::string titleOf(int type);
    // The page a web-page button opens: its tag 10 (events), 11 (payment site) or 12 (guide); empty
    // for any other tag.
    static std::string pageOf(int tag);
    // The gift-code request: the portal, the configuration's "giftCode" path and the query.
    static std::string giftCodeAddress(const std::string& giftCode, const std::string& captchaCode,
                                       const std::string& verify);

    int getType() const { return m_type; }
    int getAmountReceived() const { return m_amountReceived; }
    const std::shared_ptr<engine::ui::EditBox>& getGiftCodeBox() const { return m_edtGiftCode; }
    // Null in the information panels, and when the layout lacks the captcha's widgets.
    const Captcha* getCaptchaView() const { return m_captcha.get(); }

    void touchEventPopup(engine::ui::Widget* sender);
    void touchDone();
    void touchMoiBan(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    void touchClose();
    void touchReload(engine::ui::Widget* sender, engine::ui::TouchPhase phase);
    void getCaptcha();

    void onHttpRequestCompleted(std::shared_ptr<engine::HttpResponse> response);
    // The OK of the success dialog: the popup goes and raises the amount.
    void closePopup();

private:
    void build();
    void buildGiftCode(engine::ui::Widget& panel);
    void buildInformation(engine::ui::Widget& panel);
    bool isGiftCode() const { return m_lbCaptcha != nullptr; }
    static void raiseGiftCode(int32_t amount);

    int m_type;
    std::shared_ptr<engine::ui::EditBox> m_edtGiftCode;
    std::unique_ptr<Captcha> m_captcha;
    // Set in the gift-code form only: where its captcha picture stands.
    std::shared_ptr<engine::ui::Widget> m_lbCaptcha;
    int32_t m_amountReceived = 0;
};
