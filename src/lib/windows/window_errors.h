#pragma once

// Error texts the window commands share.
namespace nolu {

inline constexpr char kMainWindowMissing[] = "主窗口未找到";
inline constexpr char kNoMonitor[] = "无法获取显示器";
inline constexpr char kForceUpdateRequired[] = "需要先完成版本更新";

}  // namespace nolu
