// Animation ids: the shared vocabulary between scripts and the models' animation controllers.
// Scripts set the controller's integer parameter "aniState" to an id; each table pairs a class
// of integer constants with a class of name constants of the same names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace world {

// clang-format off
// Table 1: attacks, ready poses, moves to a target and back, hurt, death, victory, entrances.
#define TAVRIN_ANIMATION_TABLE1(X)                                                          \
    X(atk01, 1) X(atk02, 2) X(atk03, 3) X(atk04, 4) X(atk05, 5) X(atk06, 6) X(atk07, 7)     \
    X(atk08, 8) X(atk09, 9) X(ready11, 11) X(ready12, 12) X(ready13, 13) X(ready14, 14)     \
    X(ready15, 15) X(ready16, 16) X(ready17, 17) X(ready18, 18) X(mv_tar21, 21)             \
    X(mv_tar22, 22) X(mv_tar23, 23) X(mv_tar24, 24) X(mv_tar25, 25) X(mv_tar26, 26)         \
    X(mv_tar27, 27) X(mv_tar28, 28) X(enter, 31) X(hurt01, 33) X(hurt02, 34) X(win, 35)     \
    X(bigshow, 36) X(dead, 37) X(yunxuan, 38) X(shuimian, 39) X(boss_enter, 40)             \
    X(back41, 41) X(back42, 42) X(back43, 43) X(back44, 44) X(back45, 45) X(back46, 46)     \
    X(back47, 47) X(back48, 48) X(idle, 51) X(didle, 52) X(enter_1, 61) X(enter_2, 62)      \
    X(enter_3, 63)
// Table 2: idle, touch, speech and call states ("didle" is -1 here).
#define TAVRIN_ANIMATION_TABLE2(X)                                                          \
    X(idle, 1) X(didle, -1) X(touch, 2) X(speak, 3) X(speak2, 4) X(speak3, 5) X(speak4, 6)  \
    X(speak5, 7) X(call, 8) X(call_enter, 9)
// Table 4: idle, walk and one more.
#define TAVRIN_ANIMATION_TABLE4(X) X(idle, 1) X(walk, 2) X(yunyu, 3)
// clang-format on

#define TAVRIN_ANIMATION_ID(name, id) static constexpr int name = id;
#define TAVRIN_ANIMATION_NAME(name, id) static constexpr const char* name = #name;

// A name to look up; nullopt stands for an empty reference.
using AnimationName = std::optional<std::string_view>;

struct AnimationIds {
    static constexpr int none = 0;
    TAVRIN_ANIMATION_TABLE1(TAVRIN_ANIMATION_ID)
    // "none" for an id not in the table.
    static std::string ToName(int id);
    // 0 for an empty reference or an unknown name; "hurt" gives 33, "hurt01" and "hurt02" 0.
    static int ToId(AnimationName name);
    // A new array of the 47 ids in the table's play order.
    static std::vector<int> All();
};

struct AnimationNames {
    static constexpr const char* none = "none";
    static constexpr const char* argState = "aniState";
    static constexpr const char* hurt = "hurt";
    TAVRIN_ANIMATION_TABLE1(TAVRIN_ANIMATION_NAME)
    static bool IsAtk(AnimationName name);
    static bool IsReady(AnimationName name);
    static bool IsBack(AnimationName name);
    static bool IsMvtar(AnimationName name);
};

struct AnimationIds2 {
    static constexpr int none = 0;
    TAVRIN_ANIMATION_TABLE2(TAVRIN_ANIMATION_ID)
    static std::string ToName(int id);
    static int ToId(AnimationName name);
    static std::vector<int> All();
};

struct AnimationNames2 {
    static constexpr const char* none = "none";
    static constexpr const char* argState = "aniState";
    TAVRIN_ANIMATION_TABLE2(TAVRIN_ANIMATION_NAME)
};

struct AnimationIds4 {
    static constexpr int none = 0;
    TAVRIN_ANIMATION_TABLE4(TAVRIN_ANIMATION_ID)
    static std::string ToName(int id);
    static int ToId(AnimationName name);
    static std::vector<int> All();
};

struct AnimationNames4 {
    static constexpr const char* none = "none";
    static constexpr const char* argState = "aniState";
    TAVRIN_ANIMATION_TABLE4(TAVRIN_ANIMATION_NAME)
};

#undef TAVRIN_ANIMATION_ID
#undef TAVRIN_ANIMATION_NAME

}  // namespace world
