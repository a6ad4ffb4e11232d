#pragma once
// Persistent objects, components and the published-property registry.
#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/exception.h"
#include "platform/object.h"

namespace plotvane {

class TPersistent;
class TComponent;
class TClassInfo;
template <class C> class TClassBuilder;

// Raised by Assign for classes that cannot take each other's values.
class EAssignError : public Exception { using Exception::Exception; };
// A bad component name or a name clash.
class EComponentError : public Exception { using Exception::Exception; };

enum TTypeKind : std::uint8_t {
    tkInteger, tkFloat, tkBool, tkChar, tkString, tkEnum, tkSet,
    tkClass,      // a nested object, filled in place
    tkComponent,  // a reference to a component, resolved by name after reading
    tkMethod,     // an event, bound to a published method of the root by name
    tkStrings,    // a list of strings: ( 'a' 'b' )
    tkBinary,     // bytes: { 0A0B }
};

// Value names of a one-byte enumeration, in ordinal order.
struct TEnumType {
    std::string Name;
    std::vector<std::string> Values;
    // Ordinal of a value name (case-insensitive), or -1.
    int IndexOf(std::string_view name) const;
};

// An enumeration type from the stringized list of its values ("a, b, c").
TEnumType MakeEnumType(const char* name, const char* values);

// Declares a one-byte enumeration and its value names for property streams, from one list.
#define PLOTVANE_ENUM(Type, ...)                                                                   \
    enum Type : std::uint8_t { __VA_ARGS__ };                                                      \
    inline const ::plotvane::TEnumType& Type##Info() {                                             \
        static const ::plotvane::TEnumType info = ::plotvane::MakeEnumType(#Type, #__VA_ARGS__);   \
        return info;                                                                               \
    }

// Identifiers an integer property also accepts (colour and cursor names).
struct TIdentMap {
    std::function<std::optional<std::int64_t>(std::string_view)> ToInt;
    std::function<std::optional<std::string>(std::int64_t)> ToIdent;
};
const TIdentMap& ColorIdents();
const TIdentMap& CursorIdents();
// An identifier map over a fixed table of values and names (names compare case-insensitively).
struct TIdentName {
    std::int64_t Value;
    const char* Name;
};
TIdentMap MakeIdentMap(std::span<const TIdentName> table);

using TPropValue = std::variant<std::monostate, std::int64_t, long double, bool, std::string,
                                TComponent*, std::vector<std::string>, std::vector<std::uint8_t>>;

struct TPropInfo {
    std::string Name;
    TTypeKind Kind = tkInteger;
    const TEnumType* Enum = nullptr;      // tkEnum, tkSet
    const TIdentMap* Idents = nullptr;    // tkInteger
    std::int64_t Min = std::numeric_limits<std::int64_t>::min(), Max = std::numeric_limits<std::int64_t>::max();
    std::function<TPropValue(const TPersistent&)> Get;
    std::function<void(TPersistent&, const TPropValue&)> Set;  // null: read-only
    std::function<TPersistent*(TPersistent&)> Object;                // tkClass
    std::function<void(TPersistent&, const std::any&)> SetMethod;    // tkMethod
    std::function<bool(const TPersistent&)> IsAssigned;              // tkMethod
    std::optional<TPropValue> Default;  // a value equal to it is not written
    bool Stored = true;                 // false: never written
    std::function<bool(const TPersistent&)> IsStored;  // when set, written only while it says so
};

// Published fields of a root (components it names) and its published methods (event handlers).
struct TFieldInfo {
    std::string Name;
    std::function<bool(TComponent& root, TComponent* value)> Set;  // false: wrong class
};

class TClassInfo {
public:
    TClassInfo(std::string name, const TClassInfo* parent) : FName(std::move(name)), FParent(parent) {}
    const std::string& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const;
    bool InheritsFrom(std::string_view className) const;

    // Most-derived declaration first, case-insensitive.
    const TPropInfo* FindProperty(std::string_view name) const;
    // Every published property in declaration order, ancestors first, redeclarations once.
    std::vector<const TPropInfo*> Properties() const;
    const TFieldInfo* FindField(std::string_view name) const;
    // A bound handler (a std::function in a std::any) for a published method, or nothing.
    std::optional<std::any> BindMethod(std::string_view name, TComponent& root) const;

    // Creates a component of this class; null for classes that are not components.
    std::function<TComponent*(TComponent* owner)> Create;

    std::vector<TPropInfo> OwnProperties;
    std::vector<TFieldInfo> OwnFields;
    std::map<std::string, std::function<std::any(TComponent&)>, std::less<>> OwnMethods;

private:
    std::string FName;
    const TClassInfo* FParent;
};

// Classes the property stream may create, by name.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);

// Declares a class's published interface. Each class with it defines, in its source file,
// PLOTVANE_DEFINE_CLASS(Name, Parent) and a static RegisterPublished(TClassBuilder<Name>&).
#define PLOTVANE_CLASS(Name)                                                                   \
public:                                                                                        \
    static const ::plotvane::TClassInfo& StaticClassInfo();                                    \
    const ::plotvane::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }     \
    static void RegisterPublished(::plotvane::TClassBuilder<Name>& b);                         \
                                                                                               \
private:

#define PLOTVANE_DEFINE_CLASS(Name, Parent)                                                    \
    const ::plotvane::TClassInfo& Name::StaticClassInfo() {                                    \
        static const ::plotvane::TClassInfo info =                                             \
            ::plotvane::MakeClassInfo<Name>(#Name, &Parent::StaticClassInfo());                \
        return info;                                                                           \
    }

class TPersistent : public TObject {
public:
    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    const std::string& ClassName() const { return ClassInfo().Name(); }

    // Takes the values of source; the default raises the assignment error.
    virtual void Assign(const TPersistent* source);

    // Handler names the stream bound to this object's events, kept for writing them back.
    std::map<std::string, std::string> StreamedEventNames;

protected:
    virtual void AssignTo(TPersistent& dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

enum TComponentStateItem : std::uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem>;
enum TOperation : std::uint8_t { opInsert, opRemove };

class TComponent : public TPersistent {
    PLOTVANE_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    // Unique among the owner's components (case-insensitive); raises EComponentError.
    virtual void SetName(const std::string& name);
    std::int64_t Tag() const { return FTag; }
    void SetTag(std::int64_t v) { FTag = v; }

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents[std::size_t(index)]; }
    TComponent* FindComponent(std::string_view name) const;

    TComponentState ComponentState() const { return FComponentState; }
    void SetDesigning(bool value, bool children = true);
    // Called by the stream reader before it applies the first property.
    void BeginLoading() { FComponentState.Include(csLoading).Include(csReading); }
    void EndReading() { FComponentState.Exclude(csReading); }
    // The load-completion step: the component leaves the loading state.
    virtual void Loaded();
    // Called on the root a stream was read into, after its values and references are in place
    // and before any Loaded.
    virtual void AfterStreamRead() {}

    // Asks to hear, through Notification, when `component` is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    TComponentState FComponentState;

private:
    void Insert(TComponent* child);
    void Remove(TComponent* child);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::int64_t FTag = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

bool IsValidIdent(std::string_view name);

// ---- The builder each class's RegisterPublished uses ----

namespace detail {
template <class S> struct SetterArg;
template <class C, class A> struct SetterArg<void (C::*)(A)> { using type = std::decay_t<A>; };
template <class C, class A> struct SetterArg<void (*)(C&, A)> { using type = std::decay_t<A>; };
template <class T> struct IsSet : std::false_type {};
template <class E> struct IsSet<TSet<E>> : std::true_type {};
template <class F> struct MethodSig;
template <class C, class R, class... A> struct MethodSig<R (C::*)(A...)> {
    using Function = std::function<R(A...)>;
    using Class = C;
};
}  // namespace detail

template <class C>
class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : FInfo(info) {}

    // Integers of any width; the setter's type bounds what a stream may give.
    template <class G, class S>
    TClassBuilder& Int(const char* name, G get, S set, std::optional<std::int64_t> def = std::nullopt,
                       const TIdentMap* idents = nullptr) {
        using A = typename detail::SetterArg<S>::type;
        TPropInfo p = Prop(name, tkInteger);
        p.Idents = idents;
        p.Min = std::int64_t(std::numeric_limits<A>::min());
        p.Max = std::int64_t(std::numeric_limits<A>::max());
        p.Get = [get](const TPersistent& o) { return TPropValue(std::int64_t(std::invoke(get, Self(o)))); };
        p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), A(std::get<std::int64_t>(v))); };
        if (def) p.Default = TPropValue(*def);
        return Add(std::move(p));
    }
    // Published for reading only: a stream may not set it and the writer leaves it out.
    template <class G>
    TClassBuilder& ReadOnlyInt(const char* name, G get) {
        TPropInfo p = Prop(name, tkInteger);
        p.Get = [get](const TPersistent& o) { return TPropValue(std::int64_t(std::invoke(get, Self(o)))); };
        p.Stored = false;
        return Add(std::move(p));
    }
    template <class G, class S>
    TClassBuilder& Color(const char* name, G get, S set, std::optional<std::int64_t> def = std::nullopt) {
        return Int(name, get, set, def, &ColorIdents());
    }
    template <class G, class S>
    TClassBuilder& Float(const char* name, G get, S set, std::optional<long double> def = std::nullopt) {
        using A = typename detail::SetterArg<S>::type;
        TPropInfo p = Prop(name, tkFloat);
        p.Get = [get](const TPersistent& o) { return TPropValue((long double)std::invoke(get, Self(o))); };
        p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), A(std::get<long double>(v))); };
        if (def) p.Default = TPropValue(*def);
        return Add(std::move(p));
    }
    template <class G, class S>
    TClassBuilder& Bool(const char* name, G get, S set, std::optional<bool> def = std::nullopt) {
        TPropInfo p = Prop(name, tkBool);
        p.Get = [get](const TPersistent& o) { return TPropValue(bool(std::invoke(get, Self(o)))); };
        p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), std::get<bool>(v)); };
        if (def) p.Default = TPropValue(*def);
        return Add(std::move(p));
    }
    template <class G, class S>
    TClassBuilder& Char(const char* name, G get, S set, std::optional<char> def = std::nullopt) {
        TPropInfo p = Prop(name, tkChar);
        p.Get = [get](const TPersistent& o) { return TPropValue(std::string(1, char(std::invoke(get, Self(o))))); };
        p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), std::get<std::string>(v)[0]); };
        if (def) p.Default = TPropValue(std::string(1, *def));
        return Add(std::move(p));
    }
    template <class G, class S>
    TClassBuilder& String(const char* name, G get, S set, std::optional<std::string> def = std::nullopt) {
        TPropInfo p = Prop(name, tkString);
        p.Get = [get](const TPersistent& o) { return TPropValue(std::string(std::invoke(get, Self(o)))); };
        p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), std::get<std::string>(v)); };
        if (def) p.Default = TPropValue(*def);
        return Add(std::move(p));
    }
    // Enumerations and sets of enumerations, by value name; the default is an ordinal or set bits.
    template <class G, class S>
    TClassBuilder& Enum(const char* name, const TEnumType& type, G get, S set, std::optional<std::int64_t> def = std::nullopt) {
        using A = typename detail::SetterArg<S>::type;
        TPropInfo p = Prop(name, detail::IsSet<A>::value ? tkSet : tkEnum);
        p.Enum = &type;
        if constexpr (detail::IsSet<A>::value) {
            p.Get = [get](const TPersistent& o) { return TPropValue(std::int64_t(std::invoke(get, Self(o)).Bits())); };
            p.Set = [set](TPersistent& o, const TPropValue& v) {
                std::invoke(set, Self(o), A::FromBits(std::uint32_t(std::get<std::int64_t>(v))));
            };
        } else {
            p.Max = std::int64_t(type.Values.size()) - 1;
            p.Get = [get](const TPersistent& o) { return TPropValue(std::int64_t(std::invoke(get, Self(o)))); };
            p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), A(std::get<std::int64_t>(v))); };
        }
        if (def) p.Default = TPropValue(*def);
        return Add(std::move(p));
    }
    // A nested object the stream fills in place ("Font.Name = ...").
    template <class G>
    TClassBuilder& Object(const char* name, G get) {
        TPropInfo p = Prop(name, tkClass);
        p.Object = [get](TPersistent& o) -> TPersistent* { return ToPointer(std::invoke(get, Self(o))); };
        return Add(std::move(p));
    }
    // A reference to another component, by name.
    template <class Ref, class G, class S>
    TClassBuilder& Component(const char* name, G get, S set) {
        TPropInfo p = Prop(name, tkComponent);
        p.Get = [get](const TPersistent& o) { return TPropValue(static_cast<TComponent*>(std::invoke(get, Self(o)))); };
        p.Set = [set, name](TPersistent& o, const TPropValue& v) {
            TComponent* c = std::get<TComponent*>(v);
            Ref* r = dynamic_cast<Ref*>(c);
            if (c && !r) throw EConvertError(std::string(name) + " cannot refer to a " + c->ClassName());
            std::invoke(set, Self(o), r);
        };
        p.Default = TPropValue(static_cast<TComponent*>(nullptr));
        return Add(std::move(p));
    }
    // An event: a std::function member bound to a published method of the root.
    template <class F, class B>
    TClassBuilder& Event(const char* name, F B::*field) {
        static_assert(std::is_base_of_v<B, C>);
        TPropInfo p = Prop(name, tkMethod);
        p.SetMethod = [field](TPersistent& o, const std::any& handler) { Self(o).*field = std::any_cast<F>(handler); };
        p.IsAssigned = [field](const TPersistent& o) { return bool(Self(o).*field); };
        return Add(std::move(p));
    }
    template <class G, class S>
    TClassBuilder& Strings(const char* name, G get, S set) {
        TPropInfo p = Prop(name, tkStrings);
        p.Get = [get](const TPersistent& o) { return TPropValue(std::vector<std::string>(std::invoke(get, Self(o)))); };
        p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), std::get<std::vector<std::string>>(v)); };
        p.Default = TPropValue(std::vector<std::string>{});
        return Add(std::move(p));
    }
    template <class G, class S>
    TClassBuilder& Binary(const char* name, G get, S set) {
        TPropInfo p = Prop(name, tkBinary);
        p.Get = [get](const TPersistent& o) { return TPropValue(std::vector<std::uint8_t>(std::invoke(get, Self(o)))); };
        p.Set = [set](TPersistent& o, const TPropValue& v) { std::invoke(set, Self(o), std::get<std::vector<std::uint8_t>>(v)); };
        p.Default = TPropValue(std::vector<std::uint8_t>{});
        return Add(std::move(p));
    }
    // Marks the last property as never written.
    TClassBuilder& NotStored() {
        FInfo.OwnProperties.back().Stored = false;
        return *this;
    }
    // Writes the last property only while pred(object) holds.
    template <class Pred>
    TClassBuilder& StoredWhen(Pred pred) {
        FInfo.OwnProperties.back().IsStored = [pred](const TPersistent& o) { return bool(std::invoke(pred, Self(o))); };
        return *this;
    }
    // A field of the root that the stream sets to the component of that name.
    template <class T>
    TClassBuilder& Field(const char* name, T* C::*field) {
        FInfo.OwnFields.push_back({name, [field](TComponent& root, TComponent* value) {
                                       T* t = dynamic_cast<T*>(value);
                                       if (value && !t) return false;
                                       static_cast<C&>(root).*field = t;
                                       return true;
                                   }});
        return *this;
    }
    // A published method an event in the stream may name.
    template <class M>
    TClassBuilder& Method(const char* name, M method) {
        using Sig = detail::MethodSig<M>;
        FInfo.OwnMethods[name] = [method](TComponent& root) -> std::any {
            auto* self = &static_cast<C&>(root);
            return typename Sig::Function([self, method](auto&&... args) {
                return (self->*method)(std::forward<decltype(args)>(args)...);
            });
        };
        return *this;
    }

private:
    static C& Self(TPersistent& o) { return static_cast<C&>(o); }
    static const C& Self(const TPersistent& o) { return static_cast<const C&>(o); }
    template <class T> static TPersistent* ToPointer(T& v) { return &v; }
    template <class T> static TPersistent* ToPointer(T* v) { return v; }
    static TPropInfo Prop(const char* name, TTypeKind kind) {
        TPropInfo p;
        p.Name = name;
        p.Kind = kind;
        return p;
    }
    TClassBuilder& Add(TPropInfo p) {
        FInfo.OwnProperties.push_back(std::move(p));
        return *this;
    }
    TClassInfo& FInfo;
};

template <class T>
TClassInfo MakeClassInfo(const char* name, const TClassInfo* parent) {
    TClassInfo info(name, parent);
    if constexpr (std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T>)
        info.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    TClassBuilder<T> builder(info);
    T::RegisterPublished(builder);
    return info;
}

}  // namespace plotvane
