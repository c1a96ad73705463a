// A test fixture: an SDK test scene with the dev server's vendor services on loopback and the
// desktop native sides pointed at them.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DesktopSdkMatchers.h"
#include "SdkFixture.h"
#include "VendorServer.h"
#include "platform/natives/DesktopNatives.h"

namespace sdk::test {

class DesktopSdkTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        vendor = std::make_unique<devserver::VendorServer>(
            devserver::VendorServerOptions{0, dir / "voice-store"}, [](const std::string&) {});
        vendor->start();
        url = "http://127.0.0.1:" + std::to_string(vendor->port());
    }
    void TearDown() override {
        if (engine::SceneObject* o = eng.findObject("Vocal")) eng.destroyImmediate(*o);
        eng.services().clear();  // the desktop sides' threads stop before the server goes
        vendor.reset();
        SdkFixture::TearDown();
    }
    natives::DesktopNatives& install(natives::DesktopNativesOptions options = {}) {
        options.vendorUrl = url;
        return natives::installDesktopNatives(eng, std::move(options));
    }
    // A request to the vendor services; status 0 when none was answered. Out of line: the
    // HTTP client's code is most of a test file's compile time.
    struct Reply {
        int status = 0;
        std::string body;
    };
    Reply post(const std::string& path, const std::string& body, const std::string& type);
    Reply get(const std::string& path, const std::string& range = {});

    void control(const std::string& json) {
        ASSERT_EQ(post("/vendor/control", json, "application/json").status, 200) << json;
    }
    // Generous limits: recognition and the services' threads share a busy machine with the
    // other tests.
    bool eventsReach(int n) {
        return framesUntil("#events >= " + std::to_string(n), std::chrono::seconds(60));
    }
    std::string event(int i) { return luaText("events[" + std::to_string(i) + "]"); }

    std::unique_ptr<devserver::VendorServer> vendor;
    std::string url;
};

}  // namespace sdk::test
