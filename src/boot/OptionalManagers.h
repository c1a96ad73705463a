// The managers from other folders that a build may leave out: each one present is included and
// announced by its TAVRIN_BOOT_HAS_* flag.
#pragma once

#if __has_include("net/NetMgr.h")
#include "net/NetMgr.h"
#define TAVRIN_BOOT_HAS_NETMGR 1
#endif
#if __has_include("resources/ResMgr.h")
#include "resources/ResMgr.h"
#define TAVRIN_BOOT_HAS_RESMGR 1
#endif
#if __has_include("resources/SceneMgr.h")
#include "resources/SceneMgr.h"
#define TAVRIN_BOOT_HAS_SCENEMGR 1
#endif
