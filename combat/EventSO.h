// EventSO: a shared event asset with a data slot. Whoever raises it stores a payload and its
// type tag on the asset; listeners read them during the raise. Projectile hits are announced
// through one, and effects listen to it.
//
// The payload is kept inline (small, trivially copyable values), so raising allocates nothing.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "foundation/Action.h"
#include "runtime/core/DataAsset.h"

class EventSO : public DataAsset {
  DATA_ASSET(EventSO)

 public:
  /// Largest payload the slot holds, bytes.
  static constexpr size_t DATA_CAPACITY = 32;

  /// The event itself (no arguments: listeners read data and dataType).
  mutable Action<> action;

  /// Adds a listener owned by `owner` (dropped with a destroyed scene-object owner).
  template <class O>
  ListenerToken AddListener(O* owner, Action<>::Callback listener) const {
    return action.Add(owner, std::move(listener));
  }
  /// Removes every listener of `owner`.
  template <class O>
  void RemoveListener(O* owner) const {
    action.RemoveAll(owner);
  }
  /// Removes the listener `token` names.
  void RemoveListener(ListenerToken token) const { action.Remove(token); }

  /// Stores `data` with its type tag, then raises the event.
  template <class T>
  void Invoke(const T& data) const {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= DATA_CAPACITY,
                  "EventSO payloads are small plain values");
    std::memcpy(_data, &data, sizeof(T));
    _dataType = &typeid(T);
    action.Invoke();
  }
  /// The payload of the last raise as a T, or null when it was of another type (or none yet).
  template <class T>
  const T* Data() const {
    return _dataType && *_dataType == typeid(T) ? reinterpret_cast<const T*>(_data) : nullptr;
  }
  /// Type tag of the last payload, or null before the first raise.
  const std::type_info* dataType() const { return _dataType; }

 private:
  alignas(std::max_align_t) mutable unsigned char _data[DATA_CAPACITY] = {};
  mutable const std::type_info* _dataType = nullptr;
};
