/*
 * Creates and names class descriptions, finds members by name, picks an overload for a list of
 * Values and words the errors of a failed call. NewClassInfo hands out an entry, and
 * FinishClassInfo fills its names and ancestors, which needs a finished base. Overload choice
 * scores the candidates through their matchers, while the conversion helpers throw
 * ArgumentMismatch for DescribeCallError to turn into text. EventAccessor forwards Add and Remove
 * to an event, checking a tracked owner first.
 */
#include "engine/reflect/class_info.h"

#include <cmath>
#include <deque>
#include <mutex>

#include "engine/reflect/class.h"

namespace Engine {

const Value& Frame::DefaultArg(int i) const {
  static const Value kNil{};
  if (overload) {
    // Defaults line up with the last parameters. With 4 parameters and 2 defaults, i = 2 gives
    // fromEnd 2 and d 0, the first default; i = 1 gives d -1 and so nil.
    const int fromEnd = static_cast<int>(overload->params.size()) - i;  // 1 for the last parameter
    const int d = static_cast<int>(overload->defaults.size()) - fromEnd;
    if (fromEnd >= 1 && d >= 0) return overload->defaults[static_cast<size_t>(d)];
  }
  return kNil;
}

const Member* ClassInfo::FindOwn(std::string_view memberName) const {
  for (const Member& m : members)
    if (m.name == memberName) return &m;
  return nullptr;
}

const Member* ClassInfo::Find(std::string_view memberName) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (const Member* m = c->FindOwn(memberName)) return m;
  return nullptr;
}

namespace {

const Overload* BestOverload(const Member& member, std::span<const Value> args, bool lossyFits) {
  const int argc = static_cast<int>(args.size());
  const Overload* best = nullptr;
  long bestScore = -1;
  for (const Overload& o : member.overloads) {
    if (argc < o.minArgs || argc > o.maxArgs) continue;
    long score = 0;
    bool fits = true;
    for (int i = 0; i < argc && i < static_cast<int>(o.params.size()); ++i) {
      const int s = o.params[static_cast<size_t>(i)](args[static_cast<size_t>(i)]);
      if (s == 0 || (s == kLossyMatch && !lossyFits)) {
        fits = false;
        break;
      }
      // Matches of 3 then 2 score 194, 2 then 3 only 131. The order holds while a matcher's result
      // stays below 64.
      score = score * 64 + s;  // earlier arguments decide first
    }
    // Exact counts win over counts reached with defaults.
    if (fits && o.maxArgs == argc) score += 1;
    // Strictly greater, so the overload declared first keeps a tie.
    if (fits && score > bestScore) {
      bestScore = score;
      best = &o;
    }
  }
  return best;
}

}  // namespace

// An overload that takes every argument without loss first; only when none
// does, one that converts with loss.
const Overload* ChooseAmongOverloads(const Member& member, std::span<const Value> args) {
  if (const Overload* whole = BestOverload(member, args, false)) return whole;
  return BestOverload(member, args, true);
}

std::string DescribeCallError(const ClassInfo* cls, const Member& member, const ArgumentMismatch& e) {
  return (cls ? cls->fullName : std::string("?")) + "." + member.name + ": argument " + std::to_string(e.index) +
         ": expected " + e.expected + ", got " + e.given;
}

std::string DescribeNoOverload(const ClassInfo* cls, const Member& member, std::span<const Value> args) {
  std::string given;
  for (const Value& a : args) given += (given.empty() ? "" : ", ") + a.KindName();
  std::string expected;
  for (const Overload& o : member.overloads) {
    std::string sig;
    for (size_t i = 0; i < o.paramNames.size(); ++i) sig += (i ? ", " : "") + std::string(o.paramNames[i]);
    expected += (expected.empty() ? "(" : " or (") + sig + ")";
  }
  return (cls ? cls->fullName : std::string("?")) + "." + member.name + ": no overload takes (" + given +
         "); expected " + expected;
}

void ThrowMismatch(const char* expected, const Value& given) { throw ArgumentMismatch(0, expected, given.KindName()); }

bool IsWholeNumber(const Value& v) {
  const double d = v.AsNumber();
  return std::isfinite(d) && std::trunc(d) == d;
}

// The upper bound is exclusive because 2^63 does not fit in int64_t, while -2^63 does. A value of
// -2.7 gives -2.
int64_t NumberToInteger(const Value& v, const char* expected) {
  const double d = v.AsNumber();
  // Cut towards zero; a number without an integer representation is an error, not undefined behaviour.
  if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
    throw ArgumentMismatch(0, expected, "number out of range");
  return static_cast<int64_t>(std::trunc(d));
}

// Reads keys from 1 up to the first nil: a table with values at 1, 2 and 4 yields two. A null
// table yields none.
std::vector<Value> TableSequence(ScriptTable* table) {
  std::vector<Value> out;
  if (!table) return out;
  for (int64_t i = 1;; ++i) {
    Value v = table->GetAt(Value::FromInt(i));
    if (v.IsNil()) break;
    out.push_back(std::move(v));
  }
  return out;
}

namespace detail {

const ClassInfo* NewClassInfo() {
  // Class descriptions live for the process: they are immutable metadata.
  static std::mutex mutex;
  // A deque leaves its elements in place as it grows at the end, so pointers handed out earlier
  // stay valid.
  static std::deque<ClassInfo> store;
  std::lock_guard lock(mutex);
  ClassInfo& info = store.emplace_back();
  info.id = static_cast<uint32_t>(store.size());
  return &info;
}

// For "A::B::C" the name is "C", the namespace "A.B" and the full name "A.B.C".
void FinishClassInfo(ClassInfo& info, std::string_view qualified, const ClassInfo* base) {
  std::string dotted;
  for (size_t i = 0; i < qualified.size(); ++i) {
    if (qualified.compare(i, 2, "::") == 0) {
      dotted.push_back('.');
      ++i;
    } else {
      dotted.push_back(qualified[i]);
    }
  }
  const size_t dot = dotted.rfind('.');
  info.name = dot == std::string::npos ? dotted : dotted.substr(dot + 1);
  info.nameSpace = dot == std::string::npos ? std::string() : dotted.substr(0, dot);
  info.fullName = dotted;
  info.base = base;
  // A class's position in this list equals its depth, which lets DerivesFrom compare one element
  // instead of walking the bases.
  if (base) info.ancestors = base->ancestors;
  info.ancestors.push_back(&info);
}

}  // namespace detail

void Object::Describe(Class<Object>& type) {
  type.Property<&Object::IsDestroyed>("IsDestroyed");
  type.Hidden();
}

// A tracked owner is held by handle, so the accessor does not prolong its life; any other owner is
// held by count and lives at least as long as the accessor.
EventAccessor::EventAccessor(Object* owner, void* event, AddFn add, RemoveFn remove)
    : event_(event), add_(add), remove_(remove) {
  if (owner && owner->IsTracked())
    tracked_ = Handle<Object>(owner);
  else
    counted_ = Ref<Object>(owner);
}

void EventAccessor::Describe(Class<EventAccessor, Object>& type) {
  type.Method<&EventAccessor::Add>("Add");
  type.Method<&EventAccessor::Remove>("Remove");
  type.Hidden();
}

void* EventAccessor::Target() const {
  // IsNone lets an accessor without a handle pass; only a handle that was set and no longer
  // resolves is an error.
  if (!tracked_.IsNone() && !tracked_) throw MissingObjectError("The object of this event has been destroyed.");
  return event_;
}

void EventAccessor::Add(const Ref<ScriptFunction>& f) { add_(Target(), f); }
bool EventAccessor::Remove(const Ref<ScriptFunction>& f) { return remove_(Target(), f); }

}  // namespace Engine
