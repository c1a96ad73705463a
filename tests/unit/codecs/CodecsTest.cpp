// Installing the codec modules into a Lua state.
#include <gtest/gtest.h>

#include "CodecTestSupport.h"
#include "codecs/Codecs.h"

namespace codecs::test {
namespace {

TEST(CodecsTest, OpenAllRegistersAndOpensEveryModule) {
    Lua lua;  // opens them through openAll
    EXPECT_EQ(lua.run("for _, name in ipairs({'pb', 'sproto.core', 'protobuf.c', 'pb.slice',"
                      " 'pb.buffer', 'pb.conv', 'pb.io'}) do\n"
                      "  assert(type(package.preload[name]) == 'function', name)\n"
                      "  assert(type(package.loaded[name]) == 'table', name)\n"
                      "  assert(require(name) == package.loaded[name], name)\n"
                      "end\n"
                      "assert(require('pb').encode and require('sproto.core').newproto"
                      " and require('protobuf.c')._env_new)"),
              "");
    // A value left on the stack here would mean that opening the modules or running the chunk
    // leaks slots.
    EXPECT_EQ(lua_gettop(lua.state()), 0);
}

TEST(CodecsTest, OpeningPbAgainSharesItsSchemas) {
    Lua lua;
    lua.setString("COMMON", readFile(fixture("common_alone")));
    // Calling the preload function directly bypasses the cache of require, so it builds a second
    // module table.
    EXPECT_EQ(lua.run("assert(require('pb').load(COMMON))\n"
                      "local again = package.preload['pb']('pb')\n"
                      "assert(again ~= require('pb') and again.type('tavrin.common.Point'))"),
              "");
}

}  // namespace
}  // namespace codecs::test
