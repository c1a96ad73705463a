// Messages to scene objects by method name, posted from any thread.
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Messages.h"

namespace engine::test {
namespace {

class Listener : public engine::Component, public engine::MessageTarget {
public:
    // The object's name is put in front, so a test can see which object received the text.
    void hello(const std::string& text) { got.push_back(name() + ":" + text); }
    bool receiveMessage(std::string_view method, const std::string& text) override {
        // The table ties a method name to a member function; a name that is not listed, such as
        // "goodbye" below, reaches no method of this listener.
        static constexpr engine::MessageEntry<Listener> table[] = {{"hello", &Listener::hello}};
        return engine::callMessageMethod<Listener>(*this, table, method, text);
    }
    std::vector<std::string> got;
};

TEST(MessagesTest, DeliversToEveryEnabledReceiverOfTheNamedObjectNextFrame) {
    engine::Engine e;
    e.log().clearSinks();
    auto log = e.log().capture();
    auto& obj = e.createObject("Target");
    auto& a = obj.addComponent<Listener>();
    auto& b = obj.addComponent<Listener>();
    auto& off = obj.addComponent<Listener>();
    off.setEnabled(false);
    std::thread poster([&] { engine::postMessage(e, "Target", "hello", "from a thread"); });
    // Joining before the check proves that the message was already posted and is waiting for the
    // frame, not merely late.
    poster.join();
    EXPECT_TRUE(a.got.empty());  // not before the next frame
    e.runFrame();
    EXPECT_EQ(a.got, std::vector<std::string>{"Target:from a thread"});
    EXPECT_EQ(b.got, a.got);
    EXPECT_TRUE(off.got.empty());

    // Two separate reasons for a drop: the object exists but no listener knows the method, or no
    // object has the name. Each has its own warning.
    engine::postMessage(e, "Target", "goodbye", "x");
    engine::postMessage(e, "Nobody", "hello", "x");
    e.runFrame();
    EXPECT_TRUE(log->contains("[W] message goodbye to 'Target' dropped: no receiver"));
    EXPECT_TRUE(log->contains("[W] message hello to 'Nobody' dropped: no such object"));
    // sendMessage delivers without waiting for a frame and returns how many receivers took the
    // message: a and b, but not the disabled one. On an inactive object the count is 0.
    EXPECT_EQ(engine::sendMessage(obj, "hello", "direct"), 2);
    obj.setActive(false);
    EXPECT_EQ(engine::sendMessage(obj, "hello", "inactive"), 0);
}

}  // namespace
}  // namespace engine::test
