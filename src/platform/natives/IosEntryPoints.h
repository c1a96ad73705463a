// The entry points the iOS app exports for the account, payment and sharing SDKs. The names
// are the app's export names, kept as they are.
#pragma once

#include <string>

namespace natives {

// Interface for calls into the iOS app's account, payment, statistics, clipboard, sharing and
// device functions, with an implementation that does nothing. Account, payment and sharing calls
// return void, so a caller learns no outcome from the call itself. Queries answer directly, with
// text by value or a number. Callers written against the interface run unchanged on the inert
// class, which keeps no state between calls.
class IosEntryPoints {
public:
    virtual ~IosEntryPoints() = default;
    virtual void DravoInit() = 0;
    virtual void DravoLogin() = 0;
    virtual void DravoUserCenter() = 0;
    virtual void DravoLoginOut() = 0;
    virtual void dravoSwitchAccount() = 0;
    // The eight texts share one type, so swapped arguments still compile; keep this order in
    // overrides and at call sites.
    virtual void DravoPay(double money, const std::string& serverId, const std::string& serverName,
                          const std::string& playerId, const std::string& playerName,
                          const std::string& productId, const std::string& productName,
                          const std::string& orderId, const std::string& productExt) = 0;
    // All eight arguments are texts, the level included, so the compiler cannot catch a wrong
    // order here either.
    virtual void dravoDataCount(const std::string& serverId, const std::string& serverName,
                                const std::string& playerId, const std::string& playerName,
                                const std::string& level, const std::string& statsInfo,
                                const std::string& extend1, const std::string& extend2) = 0;
    virtual std::string dravoGetGameLogo() = 0;
    virtual std::string dravoGetGameBg() = 0;
    virtual void CopyStringToPasteBoard(const std::string& text) = 0;
    virtual std::string CopyStringFromPasteBoard() = 0;
    virtual std::string SdkGetSysLan() = 0;
    virtual void dravoFbShare(const std::string& imagePath, const std::string& contentUrl) = 0;
    virtual double SdkFreeDisk() = 0;
};

// Builds without the iOS native side: calls do nothing, texts are empty, the free disk space
// reads 99999999.
class InertIosEntryPoints final : public IosEntryPoints {
public:
    // A large value rather than 0, so that a caller comparing free space with a needed amount
    // finds room.
    static constexpr double kFreeDisk = 99999999;
    void DravoInit() override {}
    void DravoLogin() override {}
    void DravoUserCenter() override {}
    void DravoLoginOut() override {}
    void dravoSwitchAccount() override {}
    void DravoPay(double, const std::string&, const std::string&, const std::string&,
                  const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&) override {}
    void dravoDataCount(const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&) override {}
    std::string dravoGetGameLogo() override { return {}; }
    std::string dravoGetGameBg() override { return {}; }
    // The text is dropped, so a copy followed by CopyStringFromPasteBoard still reads an empty
    // string.
    void CopyStringToPasteBoard(const std::string&) override {}
    std::string CopyStringFromPasteBoard() override { return {}; }
    std::string SdkGetSysLan() override { return {}; }
    void dravoFbShare(const std::string&, const std::string&) override {}
    double SdkFreeDisk() override { return kFreeDisk; }
};

}  // namespace natives
