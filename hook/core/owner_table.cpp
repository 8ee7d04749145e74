/*
 * Manages the owner slots of the shared block. Each registered window gets a slot and a handle:
 * the registered message sits in the high 16 bits and the slot index in the low 16. RegisterOwner
 * fills the first free slot with defaults and activates it at once. Activation sends the previous
 * active owner a kPnActivate notice with lparam 0 and the new one a notice with lparam 1, queued
 * in Notices. Unregistering the active owner first passes activation to the next used slot in ring
 * order; the call then reports whether any owner remains.
 */
#include "hook/core/owner_table.h"

#include "hook/core/pen_timing.h"

namespace jebhook {
namespace {

constexpr std::int32_t kDefaultPenWidth = 2;
constexpr std::uint32_t kDefaultPenColour = 0xFF0000;  // COLORREF: blue
constexpr std::int32_t kDefaultPauseDelayMs = 900;
constexpr std::int32_t kDefaultHoldWindowMs = 500;

}  // namespace

std::uint32_t MakeOwnerHandle(std::uint32_t registered_message, int slot) {
  // Shifting drops the message's upper 16 bits; for example, message 0xC123 and slot 2 give
  // 0xC1230002.
  return (registered_message << 16) | static_cast<std::uint32_t>(slot);
}

std::optional<int> SlotOfHandle(const SharedBlock& block, std::uint32_t handle) {
  // Only the low 16 bits of registered_message are compared, matching the truncation in
  // MakeOwnerHandle, so a handle made under another message is rejected.
  if ((handle >> 16) != (block.registered_message & 0xFFFF)) return std::nullopt;
  const std::uint32_t slot = handle & 0xFFFF;
  if (slot >= kOwnerSlotCount) return std::nullopt;
  return static_cast<int>(slot);
}

bool InUse(const OwnerSlot& slot) { return (slot.flags & kSlotInUse) != 0; }

bool AnyOwner(const SharedBlock& block) {
  for (const OwnerSlot& slot : block.slots) {
    if (InUse(slot)) return true;
  }
  return false;
}

OwnerSlot* ActiveSlot(SharedBlock& block) {
  const auto slot = SlotOfHandle(block, block.active_owner);
  if (!slot || !InUse(block.slots[*slot])) return nullptr;
  return &block.slots[*slot];
}

const OwnerSlot* SlotOfThread(const SharedBlock& block, std::uint32_t thread_id) {
  for (const OwnerSlot& slot : block.slots) {
    if (InUse(slot) && slot.thread_id == thread_id) return &slot;
  }
  return nullptr;
}

std::optional<std::uint32_t> RegisterOwner(SharedBlock& block, const Registration& registration,
                                           Notices& notices) {
  for (int i = 0; i < kOwnerSlotCount; ++i) {
    OwnerSlot& slot = block.slots[i];
    if (InUse(slot)) continue;
    const SpeedDefaults speed = SpeedForScreenWidth(registration.screen_width);
    // Only the flags in kSlotRegistrationFlags are kept, and the speed values come from the screen
    // width. Everything else starts at this file's defaults.
    slot = OwnerSlot{
        .flags = kSlotInUse | (registration.flags & kSlotRegistrationFlags),
        .window = registration.window,
        .message = registration.message,
        .thread_id = registration.thread_id,
        .tag = registration.tag,
        .speed_base = speed.base,
        .speed_threshold = speed.threshold,
        .pen_width = kDefaultPenWidth,
        .pen_colour = kDefaultPenColour,
        .pause_delay_ms = kDefaultPauseDelayMs,
        .hold_window_ms = kDefaultHoldWindowMs,
        .mouse_mode = kMouseHoldAndMove,
    };
    const std::uint32_t handle = MakeOwnerHandle(block.registered_message, i);
    // The handle comes from MakeOwnerHandle with a used slot, so Activate accepts it, and a new
    // owner always takes activation from the current one.
    Activate(block, handle, notices);
    return handle;
  }
  return std::nullopt;
}

Notice PenNotice(const OwnerSlot& slot, std::uint32_t code, std::int32_t lparam) {
  return Notice{KindOfPenNotify(code), slot.window, slot.message, code, lparam};
}

bool NotifyActiveOwner(SharedBlock& block, std::uint32_t code, std::int32_t lparam, Notices& notices) {
  const OwnerSlot* active = ActiveSlot(block);
  if (active == nullptr) return false;
  notices.Add(PenNotice(*active, code, lparam));
  return true;
}

void Activate(SharedBlock& block, std::uint32_t handle, Notices& notices) {
  const auto slot = SlotOfHandle(block, handle);
  if (!slot || !InUse(block.slots[*slot])) return;
  // The outgoing owner is told first, with lparam 0; if no owner is active, only the new one is
  // notified.
  NotifyActiveOwner(block, kPnActivate, 0, notices);
  block.active_owner = handle;
  notices.Add(PenNotice(block.slots[*slot], kPnActivate, 1));
}

void PassActivationOn(SharedBlock& block, std::uint32_t handle, Notices& notices) {
  const auto slot = SlotOfHandle(block, handle);
  if (!slot) return;
  // The search starts at the next slot and wraps around. From slot 2 of 4, it tries slots 3, 0 and
  // 1, and never the slot itself.
  for (int step = 1; step < kOwnerSlotCount; ++step) {
    const int next = (*slot + step) % kOwnerSlotCount;
    if (InUse(block.slots[next])) {
      Activate(block, MakeOwnerHandle(block.registered_message, next), notices);
      return;
    }
  }
}

bool UnregisterOwner(SharedBlock& block, std::uint32_t handle, Notices& notices) {
  const auto slot = SlotOfHandle(block, handle);
  if (slot && InUse(block.slots[*slot])) {
    if (block.active_owner == handle) PassActivationOn(block, handle, notices);
    // If no other slot is in use, activation did not move, so the active handle is cleared rather
    // than left pointing at an emptied slot.
    if (block.active_owner == handle) block.active_owner = 0;
    block.slots[*slot] = OwnerSlot{};
  }
  return AnyOwner(block);
}

std::uint32_t FindOwner(const SharedBlock& block, HandleValue window, std::int32_t tag) {
  for (int i = 0; i < kOwnerSlotCount; ++i) {
    const OwnerSlot& slot = block.slots[i];
    if (!InUse(slot)) continue;
    // A zero window or tag matches any value. The lowest matching slot wins, and 0 is returned
    // when none match.
    if ((window == 0 || slot.window == window) && (tag == 0 || slot.tag == tag)) {
      return MakeOwnerHandle(block.registered_message, i);
    }
  }
  return 0;
}

}  // namespace jebhook
