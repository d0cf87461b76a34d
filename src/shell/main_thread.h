// Runs work on the GTK main thread, from any thread.
#pragma once

#include <glib.h>

#include <functional>
#include <future>

namespace shell {

inline bool OnMainThread() { return g_main_context_is_owner(g_main_context_default()); }

// Queues `work` on the main loop and returns at once.
void PostToMain(std::function<void()> work);

// Runs `work` on the main thread and waits for its value.
template <class T>
T CallOnMain(std::function<T()> work) {
  if (OnMainThread()) return work();
  std::promise<T> done;
  auto future = done.get_future();
  PostToMain([&] { done.set_value(work()); });
  return future.get();
}

}  // namespace shell
