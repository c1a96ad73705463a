/*
 * Translates between animation ids and names for three separate tables. The header's macro lists
 * are expanded here into arrays of name and id pairs, from which each table builds two hash maps
 * when a lookup first needs it. The ToName and ToId methods go through those maps, while the name
 * group checks compare against generated names and the All methods return literal lists. An id has
 * a meaning only within its table: 1 is atk01 in table 1 and idle in the other two.
 */
#include "world/AnimationIds.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace world {

namespace {

struct Entry {
    const char* name;
    int id;
};

// X(atk01, 1) becomes {"atk01", 1}. A pair added to a header list therefore reaches both lookups
// by itself, but the matching All() has to be extended by hand.
#define TAVRIN_ANIMATION_ENTRY(name, id) {#name, id},
constexpr Entry kTable1[] = {TAVRIN_ANIMATION_TABLE1(TAVRIN_ANIMATION_ENTRY)};
constexpr Entry kTable2[] = {TAVRIN_ANIMATION_TABLE2(TAVRIN_ANIMATION_ENTRY)};
constexpr Entry kTable4[] = {TAVRIN_ANIMATION_TABLE4(TAVRIN_ANIMATION_ENTRY)};
#undef TAVRIN_ANIMATION_ENTRY

// Both directions of one table, built on first use.
struct Lookup {
    std::unordered_map<int, std::string> names;
    std::unordered_map<std::string, int> ids;

    template <std::size_t N>
    explicit Lookup(const Entry (&table)[N]) {
        for (const Entry& e : table) {
            names.emplace(e.id, e.name);
            ids.emplace(e.name, e.id);
        }
    }
    std::string name(int id) const {
        auto it = names.find(id);
        return it == names.end() ? std::string(AnimationNames::none) : it->second;
    }
    int id(AnimationName n) const {
        if (!n) return 0;
        auto it = ids.find(std::string(*n));
        return it == ids.end() ? 0 : it->second;
    }
};

const Lookup& table1() {
    // Scripts say "hurt" for both hurt states; the numbered names are not looked up.
    static const Lookup lookup = [] {
        Lookup l(kTable1);
        // Only the name-to-id direction changes: ToName(33) still gives "hurt01", so feeding that
        // name back into ToId gives 0.
        l.ids.erase("hurt01");
        l.ids.erase("hurt02");
        l.ids.emplace(AnimationNames::hurt, AnimationIds::hurt01);
        return l;
    }();
    return lookup;
}
const Lookup& table2() {
    static const Lookup lookup(kTable2);
    return lookup;
}
const Lookup& table4() {
    static const Lookup lookup(kTable4);
    return lookup;
}

bool isOneOf(AnimationName name, const char* prefix, int first, int last) {
    if (!name) return false;
    // Whole names are compared, so prefix "atk0" with 1 to 9 accepts "atk01" but neither "atk1"
    // nor "atk010".
    for (int i = first; i <= last; ++i)
        if (*name == prefix + std::to_string(i)) return true;
    return false;
}

}  // namespace

std::string AnimationIds::ToName(int id) {
    return table1().name(id);
}
int AnimationIds::ToId(AnimationName name) {
    return table1().id(name);
}
std::vector<int> AnimationIds::All() {
    return {atk01,    atk02,    atk03,    atk04,      atk05,    atk06,    atk07,    atk08,
            atk09,    ready11,  ready12,  ready13,    ready14,  ready15,  ready16,  ready17,
            ready18,  mv_tar21, mv_tar22, mv_tar23,   mv_tar24, mv_tar25, mv_tar26, mv_tar27,
            mv_tar28, back41,   back42,   back43,     back44,   back45,   back46,   back47,
            back48,   idle,     didle,    hurt01,     hurt02,   win,      enter,    dead,
            yunxuan,  shuimian, bigshow,  boss_enter, enter_1,  enter_2,  enter_3};
}

bool AnimationNames::IsAtk(AnimationName name) {
    return isOneOf(name, "atk0", 1, 9);
}
bool AnimationNames::IsReady(AnimationName name) {
    return isOneOf(name, "ready", 11, 18);
}
bool AnimationNames::IsBack(AnimationName name) {
    return isOneOf(name, "back", 41, 48);
}
bool AnimationNames::IsMvtar(AnimationName name) {
    return isOneOf(name, "mv_tar", 21, 28);
}

std::string AnimationIds2::ToName(int id) {
    return table2().name(id);
}
int AnimationIds2::ToId(AnimationName name) {
    return table2().id(name);
}
std::vector<int> AnimationIds2::All() {
    return {idle, touch, speak, speak2, speak3, speak4, speak5, didle, call, call_enter};
}

std::string AnimationIds4::ToName(int id) {
    return table4().name(id);
}
int AnimationIds4::ToId(AnimationName name) {
    return table4().id(name);
}
std::vector<int> AnimationIds4::All() {
    return {idle, walk, yunyu};
}

}  // namespace world
