// The top-up form: a modal panel with two tabs. The card tab sends a telephone scratch card
// (operator, serial, code and an optional e-mail) to the portal and, once the portal credits it,
// asks for the account information to learn the new Bit balance. The SMS tab composes the text of
// a premium SMS for the chosen operator and amount and hands it to the phone host. Closing the form
// raises "EventPayment" (empty text) so that its opener shows the balance again.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace engine {
class HttpResponse;
}  // namespace engine

namespace engine::ui {
class EditBox;
class Text;
}  // namespace engine::ui

class NapLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "LayerNap.csb";
    static constexpr const char* kPanel = "pnlPayment";
    static constexpr const char* kRequestTopup = "Topup";
    static constexpr const char* kRequestAccountInfo = "getAccInfo";
    static constexpr const char* kSmsNumber = "9029";
    static constexpr int kTagCardTab = 6000;
    static constexpr int kTagSmsTab = 6001;

    static std::shared_ptr<NapLayer> create();
    ~NapLayer() override;

    // Tag 6000 shows the card tab, any other the SMS tab.
    void touchTypeNap(engine::ui::Widget* sender);
    // Tags 1, 2, 3: "VIETTEL", "VNP", "VMS".
    void touchSelectCard(engine::ui::Widget* sender);
    // Tags 1, 2, 3; operator 3 writes the texts of operator 2.
    void touchSelectTel(engine::ui::Widget* sender);
    // Tags 1 to 4: 10000, 20000, 30000, 50000.
    void touchSelectMG(engine::ui::Widget* sender);
    void touchNap();
    void touchNapSMS();
    void touchClose();

    void onTopupReply(std::shared_ptr<engine::HttpResponse> response);
    void onAccountInfoReply(std::shared_ptr<engine::HttpResponse> response);
    void getAccountInfo();

    // The premium SMS text of an operator (1, or 2 for the other syntax) for an amount and account.
    static std::string smsText(int smsOperator, int amount, int accountId);
    // What the player gets for an SMS amount, as the money label shows it ("4.000 KNB").
    static std::string knbText(int amount);

    const std::string& getCardType() const { return m_cardType; }
    int getSmsOperator() const { return m_smsOperator; }
    int getSmsAmount() const { return m_smsAmount; }
    // The boxes made over "imgSerial", "imgMaThe" and "imgEmail"; null when the layout lacks one.
    const std::shared_ptr<engine::ui::EditBox>& getSerialBox() const { return m_edtSerial; }
    const std::shared_ptr<engine::ui::EditBox>& getCodeBox() const { return m_edtCode; }
    const std::shared_ptr<engine::ui::EditBox>& getEmailBox() const { return m_edtEmail; }

private:
    void build();
    void bindChoices();
    void showCardTab(bool card);

    std::string m_cardType = "VIETTEL";
    int m_smsOperator = 1;
    int m_smsAmount = 10000;

    std::shared_ptr<engine::ui::Widget> m_pnlPayment;
    std::shared_ptr<engine::ui::Widget> m_pnlNapCard;
    std::shared_ptr<engine::ui::Widget> m_pnlNapSms;
    std::shared_ptr<engine::ui::Widget> m_btnNapThe;
    std::shared_ptr<engine::ui::Widget> m_btnNapSMS;
    std::shared_ptr<engine::ui::Text> m_lbMoney;
    std::shared_ptr<engine::ui::EditBox> m_edtSerial;
    std::shared_ptr<engine::ui::EditBox> m_edtCode;
    std::shared_ptr<engine::ui::EditBox> m_edtEmail;
};
