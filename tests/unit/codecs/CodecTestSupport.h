// Shared helpers of the codec tests: a Lua state with the codecs, and the libprotobuf oracle.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>

#include "codecs/LuaApi.h"

namespace codecs::test {

std::string readFile(const std::string& path);
std::string fixture(const std::string& name);  // path of a compiled descriptor set
std::string hex(const std::string& bytes);
std::string unhex(const std::string& text);
// `levels` tavrin.modern.Node messages nested through their children field, the innermost empty.
std::string nestedNodes(int levels);

// A fresh Lua state with the standard libraries and every codec module opened.
class Lua {
public:
    Lua();
    ~Lua();
    Lua(const Lua&) = delete;
    Lua& operator=(const Lua&) = delete;

    // Runs a chunk; returns "" on success or the error message.
    std::string run(const std::string& code);
    void setString(const char* name, const std::string& bytes);
    std::string getString(const char* name);
    lua_State* state() const { return L_; }

private:
    lua_State* L_;
};

// Builds and parses messages with libprotobuf from the same descriptor set.
class Oracle {
public:
    explicit Oracle(const std::string& descriptorSetPath);
    // A message of `type` (full name without the leading dot) from text format.
    std::unique_ptr<google::protobuf::Message> fromText(const std::string& type,
                                                        const std::string& text);
    // Parses wire bytes; nullptr when libprotobuf rejects them.
    std::unique_ptr<google::protobuf::Message> parse(const std::string& type,
                                                     const std::string& bytes);
    std::unique_ptr<google::protobuf::Message> make(const std::string& type);

private:
    google::protobuf::DescriptorPool pool_;
    google::protobuf::DynamicMessageFactory factory_{&pool_};
};

// Differences between two messages ("" when equal).
std::string diff(const google::protobuf::Message& a, const google::protobuf::Message& b);

}  // namespace codecs::test
