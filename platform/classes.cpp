/*
 * Keeps run-time class information and the component ownership tree. Enum types and identifier
 * maps translate between names and integer values. Class info records form chains through their
 * parent links that every lookup walks, nearest class first, and a registry finds them by
 * case-folded name. Assignment between persistent objects lets the source decide and throws when
 * neither side can. Components own their children, keep names unique among an owner's children,
 * and keep two-way free-notification lists that the destructor drains before the object goes.
 */
#include "platform/classes.h"

#include <algorithm>

#include "platform/color.h"
#include "platform/display.h"
#include "platform/sysutils.h"

namespace plotvane {

// Case-insensitive linear search: the first of duplicate values wins, and an absent name gives -1.
int TEnumType::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < Values.size(); ++i)
        if (SameText(Values[i], name)) return int(i);
    return -1;
}

// Spaces, tabs and newlines are dropped wherever they stand, not just trimmed, so "a b" yields
// "ab". "Red, Green,Blue" gives {"Red","Green","Blue"}. A trailing comma adds an empty value, and
// an empty list gives one empty value.
TEnumType MakeEnumType(const char* name, const char* values) {
    TEnumType t{name, {}};
    std::string current;
    for (const char* p = values;; ++p) {
        if (*p == ',' || *p == 0) {
            t.Values.push_back(current);
            current.clear();
            if (*p == 0) break;
        } else if (*p != ' ' && *p != '\n' && *p != '\t') {
            current += *p;
        }
    }
    return t;
}

// Built once on first call; both directions defer to the colour name tables.
const TIdentMap& ColorIdents() {
    static const TIdentMap map{
        [](std::string_view s) -> std::optional<std::int64_t> {
            if (auto c = IdentToColor(s)) return *c;
            return std::nullopt;
        },
        [](std::int64_t v) { return ColorToIdent(TColor(v)); }};
    return map;
}

// The lambdas capture the span, not a copy of the table, so the table must outlive the map; the
// static array in CursorIdents does. The first matching entry wins in each direction.
TIdentMap MakeIdentMap(std::span<const TIdentName> table) {
    return TIdentMap{
        [table](std::string_view s) -> std::optional<std::int64_t> {
            for (const TIdentName& n : table)
                if (SameText(s, n.Name)) return n.Value;
            return std::nullopt;
        },
        [table](std::int64_t v) -> std::optional<std::string> {
            for (const TIdentName& n : table)
                if (n.Value == v) return std::string(n.Name);
            return std::nullopt;
        }};
}

const TIdentMap& CursorIdents() {
    static const TIdentName names[] = {
        {crDefault, "crDefault"}, {crNone, "crNone"},       {crArrow, "crArrow"},         {crCross, "crCross"},
        {crIBeam, "crIBeam"},     {crSizeAll, "crSizeAll"}, {crHandPoint, "crHandPoint"}, {crHourGlass, "crHourGlass"},
        {crDrag, "crDrag"},
    };
    static const TIdentMap map = MakeIdentMap(names);
    return map;
}

// Starts at this class, so a class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (c == &other) return true;
    return false;
}

bool TClassInfo::InheritsFrom(std::string_view className) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (SameText(c->FName, className)) return true;
    return false;
}

// Walking from this class upward means a descendant's redeclaration hides the ancestor's entry of
// the same name.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
        for (const TPropInfo& p : c->OwnProperties)
            if (SameText(p.Name, name)) return &p;
    return nullptr;
}

// Base declares A and B, and child redeclares A and adds C. The base's A maps to the child's A,
// which is pushed; B follows; the child's A is already present and skipped; C is added. Result:
// child A, B, C.
std::vector<const TPropInfo*> TClassInfo::Properties() const {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->FParent) chain.push_back(c);
    // Ancestors' order first; a redeclared property keeps its place but uses the newest entry.
    std::vector<const TPropInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TPropInfo& p : (*it)->OwnProperties) {
            const TPropInfo* newest = FindProperty(p.Name);
            if (std::find(out.begin(), out.end(), newest) == out.end()) out.push_back(newest);
        }
    return out;
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
        for (const TFieldInfo& f : c->OwnFields)
            if (SameText(f.Name, name)) return &f;
    return nullptr;
}

// The first method found by name is bound to root and its result returned; no match gives nullopt.
std::optional<std::any> TClassInfo::BindMethod(std::string_view name, TComponent& root) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
        for (const auto& [n, bind] : c->OwnMethods)
            if (SameText(n, name)) return bind(root);
    return std::nullopt;
}

namespace {
std::map<std::string, const TClassInfo*>& Registry() {
    static std::map<std::string, const TClassInfo*> registry;
    return registry;
}
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}
}  // namespace

// A second class with the same case-folded name replaces the first. Only the pointer is kept, so
// info must stay alive.
void RegisterClass(const TClassInfo& info) { Registry()[Lower(info.Name())] = &info; }

const TClassInfo* FindClass(std::string_view name) {
    const auto it = Registry().find(Lower(name));
    return it == Registry().end() ? nullptr : it->second;
}

// ---- TPersistent ----

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo info("TPersistent", nullptr);
    return info;
}

// The source chooses how to copy itself through AssignTo; a null source throws with "nil" as its
// class name.
void TPersistent::Assign(const TPersistent* source) {
    if (source) source->AssignTo(*this);
    else AssignError(nullptr);
}

// The base refuses every destination; descendants override this for the types they know.
void TPersistent::AssignTo(TPersistent& dest) const { dest.AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
    throw EAssignError("Cannot assign a " + (source ? source->ClassName() : std::string("nil")) + " to a " +
                       ClassName());
}

// ---- TComponent ----

PLOTVANE_DEFINE_CLASS(TComponent, TPersistent)

void TComponent::RegisterPublished(TClassBuilder<TComponent>& b) {
    // Name is published but not stored, so streaming does not write it.
    b.String("Name", &TComponent::Name, &TComponent::SetName).NotStored();
    b.Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

// ASCII letters or underscore first, then letters, digits or underscores.
bool IsValidIdent(std::string_view s) {
    if (s.empty()) return false;
    const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s[0])) return false;
    return std::all_of(s.begin() + 1, s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->Insert(this);
}

// csDestroying is set before anyone is told, so notified partners can see the object is going.
TComponent::~TComponent() {
    FComponentState.Include(csDestroying);
    // Everyone who asked hears of the end first, while this object is still whole.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        auto& back = other->FFreeNotifies;
        // Unlinking this from the partner before notifying keeps the partner from unlinking it
        // again.
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
    // Owned components go last-created first.
    while (!FComponents.empty()) delete FComponents.back();
    if (FOwner) FOwner->Remove(this);
}

void TComponent::Insert(TComponent* child) {
    FComponents.push_back(child);
    child->FOwner = this;
}

// Remaining siblings are notified first, then the owner itself.
void TComponent::Remove(TComponent* child) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), child), FComponents.end());
    child->FOwner = nullptr;
    for (TComponent* c : FComponents) c->Notification(child, opRemove);
    Notification(child, opRemove);
}

void TComponent::SetName(const std::string& name) {
    if (name == FName) return;
    // An empty name is always accepted and skips the uniqueness check.
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError("\"" + name + "\" is not a valid component name");
    if (FOwner && !name.empty())
        if (TComponent* other = FOwner->FindComponent(name); other && other != this)
            throw EComponentError("A component named " + name + " already exists");
    FName = name;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Unnamed components can never be found by name.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name)) return c;
    return nullptr;
}

void TComponent::SetDesigning(bool value, bool children) {
    if (value) FComponentState.Include(csDesigning);
    else FComponentState.Exclude(csDesigning);
    // Recursion reaches every descendant, not just direct children.
    if (children)
        for (TComponent* c : FComponents) c->SetDesigning(value, true);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Only this side is checked for duplicates; both sides get the link so either destructor can
    // notify the other.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(component);
        component->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    // Removes the link in both directions, the reverse of FreeNotification.
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component), FFreeNotifies.end());
    auto& other = component->FFreeNotifies;
    other.erase(std::remove(other.begin(), other.end(), this), other.end());
}

// Does nothing here; descendants override it to drop references to a component being removed or
// destroyed.
void TComponent::Notification(TComponent*, TOperation) {}

}  // namespace plotvane
