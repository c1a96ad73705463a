// The Android side of the account, payment and push SDKs: the engine's player class and the
// game's activity, reached by method name.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace natives {

// An object of the Android side. Methods are called by name with text arguments; a method
// the object lacks answers as the inert object does.
class AndroidObject {
public:
    virtual ~AndroidObject() = default;
    virtual void call(const std::string& method, const std::vector<std::string>& args) = 0;
    virtual std::string callText(const std::string& method,
                                 const std::vector<std::string>& args) = 0;
    virtual double callDouble(const std::string& method, const std::vector<std::string>& args) = 0;
};

// The engine's player class on the Android side.
class AndroidPlayerClass {
public:
    virtual ~AndroidPlayerClass() = default;
    // The static object field `name` ("currentActivity"), or nullptr when there is none.
    virtual std::shared_ptr<AndroidObject> getStatic(const std::string& name) = 0;
};

// Does nothing; text answers are empty and numbers 0.
class InertAndroidObject final : public AndroidObject {
public:
    void call(const std::string&, const std::vector<std::string>&) override {}
    std::string callText(const std::string&, const std::vector<std::string>&) override {
        return {};
    }
    double callDouble(const std::string&, const std::vector<std::string>&) override { return 0; }
};

// A player class whose every static object is an inert object.
class InertAndroidPlayerClass final : public AndroidPlayerClass {
public:
    std::shared_ptr<AndroidObject> getStatic(const std::string&) override {
        return std::make_shared<InertAndroidObject>();
    }
};

}  // namespace natives
