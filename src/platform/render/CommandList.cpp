// Recording of command list steps.
#include "platform/render/CommandList.h"

namespace render {

void CommandList::getTemporary(std::string id, int width, int height, int depthBits,
                               FilterMode filter) {
    // Nothing is allocated here: the call only appends a step with its arguments, and steps keep
    // the order of the calls.
    Step s(Step::Kind::getTemporary);
    s.a = TargetId(std::move(id));
    s.width = width;
    s.height = height;
    s.depthBits = depthBits;
    s.filter = filter;
    steps_.push_back(std::move(s));
}

void CommandList::releaseTemporary(std::string id) {
    Step s(Step::Kind::releaseTemporary);
    // The name goes into the same field as in getTemporary(), so both steps identify the texture
    // alike.
    s.a = TargetId(std::move(id));
    steps_.push_back(std::move(s));
}

void CommandList::blit(TargetId src, TargetId dest, engine::Material* material, int pass) {
    Step s(Step::Kind::blit);
    // For a blit, a is the source and b the destination; the other steps fill only a.
    s.a = std::move(src);
    s.b = std::move(dest);
    s.material = engine::Ref<engine::Material>(material);
    s.pass = pass;
    steps_.push_back(std::move(s));
}

void CommandList::setGlobalTexture(std::string property, TargetId target) {
    Step s(Step::Kind::setGlobalTexture);
    // The shader property name is kept apart from the target it will refer to.
    s.property = std::move(property);
    s.a = std::move(target);
    steps_.push_back(std::move(s));
}

}  // namespace render
