// The desktop sharing service: posts each share to the vendor services' share log; a share
// whose local image file is missing fails before anything is sent.
#pragma once

#include "platform/natives/DesktopAccounts.h"
#include "platform/natives/SocialShare.h"

namespace natives {

class DesktopShareService final : public ShareService {
public:
    explicit DesktopShareService(DesktopAccountSession& session) : session_(session) {}
    void share(int platform, const ShareSettings& settings, const ShareContent& content,
               Done done) override;

private:
    DesktopAccountSession& session_;
};

}  // namespace natives
