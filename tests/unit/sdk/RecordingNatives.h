// Native sides that record each call as one line, for checking what the bridges hand over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/natives/AndroidActivity.h"
#include "platform/natives/IosEntryPoints.h"

namespace sdk::test {

// Records what the bridges hand to the Android and iOS native sides. Overridden operations turn
// their name and arguments into one line, such as "login()", and append it to a public `calls`
// list, so one comparison of that list checks names, argument positions and order together.
// Queries answer with fixed values that a test can recognise on the script side. The Android
// player class hands out one shared activity, so its lines gather in one list.
inline std::string callLine(const std::string& method, const std::vector<std::string>& args) {
    std::string line = method + "(";
    // The comma goes in front of each argument but the first: "m" with {"a", "b"} gives "m(a,b)",
    // and no arguments give "m()".
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i];
    return line + ")";
}

class RecordingActivity : public natives::AndroidObject {
public:
    void call(const std::string& method, const std::vector<std::string>& args) override {
        calls.push_back(callLine(method, args));
    }
    std::string callText(const std::string& method, const std::vector<std::string>& args) override {
        calls.push_back(callLine(method, args));
        // The reply names the method asked, so a test can tell which query a text came from.
        return "text of " + method;
    }
    double callDouble(const std::string& method, const std::vector<std::string>& args) override {
        calls.push_back(callLine(method, args));
        return 1234.5;
    }
    std::vector<std::string> calls;
};

class RecordingPlayerClass : public natives::AndroidPlayerClass {
public:
    std::shared_ptr<natives::AndroidObject> getStatic(const std::string& name) override {
        // Each lookup is noted, which lets a test prove that the activity is fetched once and then
        // kept.
        fields.push_back(name);
        return activity;
    }
    std::shared_ptr<RecordingActivity> activity = std::make_shared<RecordingActivity>();
    std::vector<std::string> fields;
};

class RecordingIos : public natives::IosEntryPoints {
public:
    void DravoInit() override { calls.push_back("DravoInit()"); }
    void DravoLogin() override { calls.push_back("DravoLogin()"); }
    void DravoUserCenter() override { calls.push_back("DravoUserCenter()"); }
    void DravoLoginOut() override { calls.push_back("DravoLoginOut()"); }
    void dravoSwitchAccount() override { calls.push_back("dravoSwitchAccount()"); }
    void DravoPay(double money, const std::string& a, const std::string& b, const std::string& c,
                  const std::string& d, const std::string& e, const std::string& f,
                  const std::string& orderId, const std::string& g) override {
        // The order id differs per payment, so it is kept apart and the line shows "<order>" in
        // its place. That keeps the line fixed and comparable; std::to_string writes 6.5 as
        // "6.500000".
        orderIds.push_back(orderId);
        calls.push_back(
            callLine("DravoPay", {std::to_string(money), a, b, c, d, e, f, "<order>", g}));
    }
    void dravoDataCount(const std::string& a, const std::string& b, const std::string& c,
                        const std::string& d, const std::string& e, const std::string& f,
                        const std::string& g, const std::string& h) override {
        calls.push_back(callLine("dravoDataCount", {a, b, c, d, e, f, g, h}));
    }
    // The iOS getters leave `calls` alone, unlike the Android queries, so an expected list holds
    // just the operations.
    std::string dravoGetGameLogo() override { return "logo.png"; }
    std::string dravoGetGameBg() override { return "bg.png"; }
    void CopyStringToPasteBoard(const std::string& text) override {
        calls.push_back(callLine("CopyStringToPasteBoard", {text}));
    }
    std::string CopyStringFromPasteBoard() override { return "pasted"; }
    std::string SdkGetSysLan() override { return "fr"; }
    void dravoFbShare(const std::string& image, const std::string& url) override {
        calls.push_back(callLine("dravoFbShare", {image, url}));
    }
    double SdkFreeDisk() override { return 77; }
    std::vector<std::string> calls;
    std::vector<std::string> orderIds;
};

}  // namespace sdk::test
