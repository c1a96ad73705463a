/*
 * Lets scripts poll an asynchronous operation through two read-only values, isDone and progress;
 * no constructor or setter is registered, so scripts only watch it.
 */
#include "platform/engine/AsyncOperation.h"

#include "platform/script/EngineScripts.h"
#include "platform/script/Registry.h"

namespace script {

void registerAsyncOperation(Registry& r) {
    using engine::AsyncOperation;
    r.cls<AsyncOperation>("AsyncOperation", "Work finishing over later frames; Yield(op) waits")
        .readOnly<&AsyncOperation::isDone>("isDone", "True once the operation has finished")
        .readOnly<&AsyncOperation::progress>("progress", "Progress from 0 to 1")
        .end();
}

}  // namespace script
