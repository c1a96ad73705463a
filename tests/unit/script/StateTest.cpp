// The State's services through real scripts: files, require, chunks, handles, values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "unit/script/ScriptTestUtil.h"

using script::Bytes;
using script::FunctionRef;
using script::LuaError;
using script::TableRef;
using script::Value;
using script::testing::TestState;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

namespace {

// Drives the scripting State through real Lua chunks: C++ sets up files, globals or a registered
// library, a script runs, and the results are read back as typed values, handles or error text.
// Each test has its own TestState, so globals, search paths and reference counts start fresh.
// TempDir supplies script trees on disk and is declared before the State that reads it, so the
// files outlast it. A reader hook has to be set before start() if it is to see the start-up
// script; search paths and the Blob library are added after it. Several tests end by checking that
// the Lua stack is empty, after failures as well as successes.
class TempDir {
public:
    TempDir() {
        // The process id keeps test processes that run side by side apart, and the counter keeps
        // two directories of one process apart, as with front and back below.
        path_ = fs::temp_directory_path() /
                ("tavrin_script_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    void write(const std::string& rel, const std::string& text) const {
        // Module files sit in nested folders, so the parents are made first. The temporary stream
        // closes at the end of its statement, so the text is on disk before a script asks for it.
        fs::create_directories((path_ / rel).parent_path());
        std::ofstream(path_ / rel, std::ios::binary) << text;
    }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

TEST(StateFiles, RequireFindsModulesAlongSearchPathsInOrder) {
    TempDir front, back;
    front.write("App/Logic/Hero.lua", "return { from = 'front' }");
    back.write("App/Logic/Hero.lua", "return { from = 'back' }");
    back.write("App/Only.lua", "return 'only back'");
    TestState s;
    s.files().addSearchPath(back.str());
    // front is added last but placed ahead of back, so the Hero found in both trees must come from
    // front. App/Only exists in back alone, which shows that the search goes on after a miss.
    s.files().addSearchPath(front.str(), /*front=*/true);
    EXPECT_EQ(s.eval<std::string>("require('App.Logic.Hero').from"), "front");
    EXPECT_EQ(s.eval<std::string>("require('App.Only')"), "only back");
    // findFile takes the slash form without an extension and answers with the full path, extension
    // included.
    EXPECT_EQ(s.files().findFile("App/Only"), back.str() + "/App/Only.lua");
}

TEST(StateFiles, EveryScriptIsReadThroughTheReaderHookStartUpScriptFirst) {
    std::vector<std::pair<std::string, bool>> reads;
    std::map<std::string, std::string> scripts = {
        {"App/Logic/Hero.lua", "return 'hero'"},
        {"UpdateEnter.lua", "return { FirstInit = function() return 'init' end }"},
    };
    // start() already reads a script, so the State is created idle and the hook installed first.
    // The hook captures reads and scripts by reference; both are declared before the State and so
    // outlive it.
    TestState s(/*startNow=*/false);
    s.files().setReader([&](const std::string& name, bool forcePkg) -> std::optional<Bytes> {
        reads.emplace_back(name, forcePkg);
        // Names arrive as the caller gave them, with or without ".lua". Adding the extension lets
        // "App/Logic/Hero" and "UpdateEnter.lua" both match the map's keys.
        std::string file = script::FileService::withLuaExtension(name);
        if (auto it = scripts.find(file); it != scripts.end())
            return Bytes(it->second.begin(), it->second.end());
        // Names not in the map fall back to the repository's lua directory, which lets the real
        // start-up script load. An empty optional tells the State that there is no such file.
        std::ifstream in(script::testing::luaDir() + "/" + file, std::ios::binary);
        if (!in) return std::nullopt;
        return Bytes(std::istreambuf_iterator<char>(in), {});
    });
    s.start();
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front().first, "tavrin.lua");
    EXPECT_EQ(s.eval<std::string>("require 'App.Logic.Hero'"), "hero");
    // require turns dots into slashes, adds no extension before calling the hook, and passes false
    // for forcePkg. doFile below passes its name and flag through unchanged.
    EXPECT_EQ(reads.back(), std::make_pair(std::string("App/Logic/Hero"), false));
    auto results = s.doFile("UpdateEnter.lua", /*forcePkg=*/true);
    EXPECT_EQ(reads.back(), std::make_pair(std::string("UpdateEnter.lua"), true));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].table().getFunction("FirstInit").invoke<std::string>(), "init");
}

TEST(StateFiles, UnreadableFilesRaiseCannotOpenWithThePlacesSearched) {
    TempDir dir;
    TestState s;
    s.files().addSearchPath(dir.str());
    try {
        s.doFile("Missing/Thing");
        FAIL() << "no error";
    } catch (const LuaError& e) {
        std::string text = e.what();
        // The message opens with the name as requested and then lists one "no file" line per place
        // tried, so both the added directory and the start-up directory must appear.
        EXPECT_THAT(text, StartsWith("cannot open Missing/Thing: No such file or directory\n"));
        EXPECT_THAT(text, HasSubstr("no file '" + dir.str() + "/Missing/Thing.lua'"));
        EXPECT_THAT(text,
                    HasSubstr("no file '" + script::testing::luaDir() + "/Missing/Thing.lua'"));
    }
    // From a script, require fails with its own message naming the same places.
    EXPECT_THAT(s.errorOf("require 'Missing.Thing'"), HasSubstr(dir.str() + "/Missing/Thing.lua"));
}

TEST(StateFiles, ChunksAndBuffersReturnTheirResults) {
    TestState s;
    auto r = s.doString("return 1, 'two', nil, true", "MyChunk");
    // The nil in the middle keeps its place, so there are four results and the boolean stays at
    // index 3.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].number(), 1);
    EXPECT_EQ(r[1].string(), "two");
    EXPECT_TRUE(r[2].isNil());
    EXPECT_TRUE(r[3].boolean());
    std::string code = "error('boom')";
    try {
        s.doBuffer(Bytes(code.begin(), code.end()), "BufName");
        FAIL();
    } catch (const LuaError& e) {
        // Lua shows a plain chunk name as [string "..."], followed by the line number. The trace
        // is appended after the message, hence a prefix check and a separate substring check.
        EXPECT_THAT(e.what(), StartsWith("[string \"BufName\"]:1: boom"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback"));
    }
    EXPECT_THROW(s.doString("this is not lua", "Bad"), LuaError);
    // Runs, a runtime error and a syntax error have all gone through this State by now; none may
    // leave a value on the stack.
    EXPECT_EQ(lua_gettop(s.L()), 0);
}

TEST(StateLookups, DottedPathsFindFunctionsAndTablesAndLogMisses) {
    TestState s;
    s.run("Game = { Sub = { Drop = function(a, b) return a + b, a * b end } }");
    FunctionRef f = s.getFunction("Game.Sub.Drop");
    ASSERT_TRUE(f);
    // call returns every result, here 3 + 4 = 7 and 3 * 4 = 12, while invoke<int> converts the
    // first alone, so 2 and 5 give 7.
    auto r = f.call({3, 4});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].number(), 7);
    EXPECT_EQ(r[1].number(), 12);
    EXPECT_EQ(f.invoke<int>(2, 5), 7);
    EXPECT_TRUE(s.getTable("Game.Sub"));
    // Earlier messages are dropped so that the count below covers these lookups alone.
    s.messages.clear();
    EXPECT_FALSE(s.getFunction("Game.Nope.Drop"));
    // The path exists but ends in a function, which counts as a miss for getTable just as the
    // absent "Nope" does for getFunction. Each gives an empty handle and one message.
    EXPECT_FALSE(s.getTable("Game.Sub.Drop"));
    EXPECT_EQ(s.messages.size(), 2u);
    EXPECT_FALSE(s.getFunction("Game.None", /*logMiss=*/false));
    EXPECT_EQ(s.messages.size(), 2u);
}

TEST(StateHandles, TablesAnswerFieldsMetatablesAndIdentity) {
    TestState s;
    s.run("Meta = {} Obj = setmetatable({ x = 5, f = function() return 9 end }, Meta)");
    TableRef t = s.getTable("Obj");
    EXPECT_EQ(t.get(Value("x")).number(), 5);
    EXPECT_EQ(t.get<int>("x"), 5);
    EXPECT_EQ(t.getFunction("f").invoke<int>(), 9);
    // A field of another kind, here the number 5, yields an empty handle instead of an exception.
    EXPECT_FALSE(t.getFunction("x"));
    // text() carries the table's address, so equal texts for two live handles mean the same table.
    EXPECT_EQ(t.metatable().text(), s.getTable("Meta").text());
    EXPECT_NE(t.text(), t.metatable().text());
    EXPECT_THAT(t.text(), StartsWith("table:0x"));
    // Lua's own tostring supplies the expected hex digits, tying the handle's text to the address
    // that scripts see.
    EXPECT_EQ(t.text(), s.eval<std::string>("'table:0x' .. tostring(Obj):match('0x(%x+)')"));
}

TEST(StateHandles, ScriptErrorsInCallsCarryTheTraceAndKeepTheStackBalanced) {
    TestState s;
    s.run("function Fail(x) error('bad ' .. x) end");
    FunctionRef f = s.getFunction("Fail");
    try {
        f.call({"input"});
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("bad input"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback"));
    }
    EXPECT_EQ(lua_gettop(s.L()), 0);
    try {
        // invoke is checked separately from call: both must deliver the script's message with its
        // trace and leave the stack empty.
        f.invoke<void>("typed");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_THAT(e.what(), HasSubstr("bad typed"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback"));
    }
    EXPECT_EQ(lua_gettop(s.L()), 0);
    s.run("function Text() return 'x' end");
    // The call itself succeeds, but a string is not accepted as a bool. The failure must come from
    // the conversion, and the result must still be popped.
    EXPECT_THROW(s.getFunction("Text").invoke<bool>(), LuaError);
    EXPECT_EQ(lua_gettop(s.L()), 0);
}

// Native functions for the value tests, each taking or returning a kind that has to cross between
// C++ and Lua: bytes, 64-bit integers, lists and maps.
struct Blob {
    static Bytes echo(const Bytes& b) {
        Bytes r = b;
        r.push_back(0);
        return r;
    }
    static std::int64_t big() { return std::numeric_limits<std::int64_t>::max(); }
    static std::int64_t twice(std::int64_t v) {
        // Multiplying as unsigned makes overflow wrap, where signed overflow would be undefined.
        // 2^62 doubled is 2^63, which reads back as the smallest int64.
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(v) * 2u);
    }
    static std::vector<int> list() { return {4, 5, 6}; }
    static int sum(const std::vector<int>& v) {
        int t = 0;
        for (int x : v) t += x;
        return t;
    }
    static std::map<std::string, std::string> map() { return {{"a", "1"}, {"b", "2"}}; }
    static std::string joinMap(const std::map<std::string, std::string>& m) {
        std::string r;
        // std::map iterates in key order, so the text does not depend on the order in which Lua
        // walks the table.
        for (auto& [k, v] : m) r += k + "=" + v + ";";
        return r;
    }
};

class StateValues : public ::testing::Test {
protected:
    void SetUp() override {
        // The State has already started when the library is registered, so Blob is there before a
        // test's first chunk.
        s.registry()
            .library("Blob")
            .function<&Blob::echo>("Echo")
            .function<&Blob::big>("Big")
            .function<&Blob::twice>("Twice")
            .function<&Blob::list>("List")
            .function<&Blob::sum>("Sum")
            .function<&Blob::map>("Map")
            .function<&Blob::joinMap>("JoinMap")
            .end();
    }
    TestState s;
};

TEST_F(StateValues, ByteStringsKeepNulBytes) {
    // The doubled backslash leaves \0 for Lua to interpret: a, NUL, b is three bytes, and Echo
    // adds a fourth.
    EXPECT_EQ(s.eval<int>("#Blob.Echo('a\\0b')"), 4);
    EXPECT_TRUE(s.eval<bool>("Blob.Echo('a\\0b') == 'a\\0b\\0'"));
    s.run("function Back(b) return b .. '\\0' end");
    // The explicit length of 3 is needed, since building the string from the literal alone would
    // stop at the NUL.
    std::string raw("x\0y", 3);
    auto r = s.getFunction("Back").call({Bytes(raw.begin(), raw.end())});
    EXPECT_EQ(r.at(0).bytes(), (Bytes{'x', 0, 'y', 0}));
}

TEST_F(StateValues, Int64RoundTripsAndArithmetic) {
    EXPECT_EQ(s.eval<std::string>("tostring(Blob.Big())"), "9223372036854775807");
    EXPECT_EQ(s.eval<std::int64_t>("Blob.Big()"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(s.eval<std::int64_t>("Blob.Twice(int64.new('4611686018427387904'))"),
              std::numeric_limits<std::int64_t>::min());  // wraps, no undefined overflow
    struct Case {
        const char* expr;
        const char* text;
    };
    // Division and remainder follow C++: 7 / 2 drops the fraction, and -7 % 3 is -1, where Lua's
    // own % on numbers would give 2. Mixed operands work with the int64 on either side, and a
    // fractional number such as 2.9 is cut to 2.
    const Case cases[] = {
        {"int64.new('-12') + 5", "-7"},
        {"10 - int64.new(3)", "7"},
        {"int64.new('123456789012') * 1000", "123456789012000"},
        {"int64.new(7) / 2", "3"},
        {"int64.new(-7) % 3", "-1"},
        {"-int64.new('9')", "-9"},
        {"int64.new('0x7fffffffffffffff')", "9223372036854775807"},
        {"int64.new(2.9)", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.eval<std::string>(std::string("tostring(") + c.expr + ")"), c.text) << c.expr;
    EXPECT_TRUE(s.eval<bool>("int64.new(5) == int64.new('5')"));
    EXPECT_TRUE(s.eval<bool>("int64.new(4) < int64.new(5) and int64.new(5) <= int64.new(5)"));
    // 1099511627776 is 2^40, which a double holds exactly, so the conversion loses nothing here.
    EXPECT_EQ(s.eval<double>("int64.tonumber(int64.new('1099511627776'))"), 1099511627776.0);
    EXPECT_EQ(s.eval<std::string>("'id=' .. int64.new(12)"), "id=12");
    EXPECT_THAT(s.errorOf("local x = int64.new(1) / 0"), HasSubstr("division by zero"));
    EXPECT_THAT(s.errorOf("int64.new('12abc')"), HasSubstr("invalid text"));
    // The digits are valid but exceed the int64 range; the text is refused, not clamped or
    // wrapped.
    EXPECT_THAT(s.errorOf("int64.new('99999999999999999999')"), HasSubstr("invalid text"));
    auto v = s.run("return Blob.Big()");
    // The largest int64 has no exact double, so this fails if the value passes through a Lua
    // number on the way.
    EXPECT_EQ(v.at(0).integer(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(StateValues, ListsAndMapsCrossAsTables) {
    EXPECT_EQ(s.eval<int>("#Blob.List()"), 3);
    // Lua lists count from 1, so index 1 is the vector's first element, 4.
    EXPECT_EQ(s.eval<int>("Blob.List()[1]"), 4);
    EXPECT_EQ(s.eval<int>("Blob.Sum({1, 2, 3})"), 6);
    EXPECT_EQ(s.eval<std::string>("Blob.Map().b"), "2");
    EXPECT_EQ(s.eval<std::string>("Blob.JoinMap({ x = 'y', z = 'w' })"), "x=y;z=w;");
    // One element of the wrong kind rejects the whole argument, and the error names the library
    // and the function.
    EXPECT_THAT(s.errorOf("Blob.Sum({1, 'x'})"),
                HasSubstr("invalid arguments to method: Blob.Sum"));
}

TEST(StateLeaks, NoReferenceOutlivesItsHolders) {
    long afterClose = -1;
    FunctionRef kept;
    {
        TestState s;
        // The State may hold references of its own after start-up, so the counts are compared with
        // this base, not with zero.
        const long base = s.liveReferences();
        s.run("function F(x) return x end T = {}");
        {
            FunctionRef f = s.getFunction("F");
            TableRef t = s.getTable("T");
            FunctionRef copy = f;
            EXPECT_EQ(copy.invoke<int>(3), 3);
            // Three handles but two references: copy shares the one that f holds.
            EXPECT_EQ(s.liveReferences(), base + 2);
            auto r = f.call({Value(t), Value("x")});
            EXPECT_EQ(r.size(), 1u);
        }
        // Dropped handles wait in the queue until the next safe point.
        s.releasePending();
        EXPECT_EQ(s.liveReferences(), base);
        FunctionRef g = s.getFunction("F");
        // An explicit release takes effect at once, unlike the dropped handles above, which had to
        // wait for releasePending().
        g.release();
        EXPECT_EQ(s.liveReferences(), base);
        // kept is declared outside the block so that a handle is still held when the State closes.
        kept = s.getFunction("F");
        s.close();
        afterClose = s.liveReferences();
        EXPECT_FALSE(kept);  // the State is gone: the handle reads as empty
        EXPECT_THROW(kept.invoke<int>(1), LuaError);
        kept = FunctionRef();
        EXPECT_EQ(s.liveReferences(), base);
    }
    // The count was taken while kept still held its handle. The initial -1 makes this fail if the
    // count was never stored.
    EXPECT_GE(afterClose, 0);
}

}  // namespace
