// Values of late-bound calls: object ownership and type conversion.

#include "platform/com/variant.h"
#include "tests/common/qstring_printer.h"
#include "tests/store/fake_dispatch.h"

#include <gtest/gtest.h>

namespace {

// The fake object starts with one reference of its own and each owning VARIANT adds one. Traced:
// fromDispatch gives 2, the copy 3, copy assignment 4; the move stays at 4 because the reference
// travels instead of doubling; clear gives 3; the integer assigned over held gives 2; leaving the
// scope releases the moved value's reference, back to 1.
TEST(VariantOwnership, CopiesAddAReferenceAndClearingReleasesIt) {
    FakeRef object;
    {
        VARIANT held = VARIANT::fromDispatch(object.get());
        EXPECT_EQ(object->refCount(), 2u);
        VARIANT copy = held;
        EXPECT_EQ(object->refCount(), 3u);
        VARIANT assigned;
        assigned = copy;
        EXPECT_EQ(object->refCount(), 4u);
        VARIANT moved = std::move(assigned);
        EXPECT_EQ(object->refCount(), 4u);
        copy.clear();
        EXPECT_EQ(copy.vt(), VT_EMPTY);
        EXPECT_EQ(object->refCount(), 3u);
        held = VARIANT::fromI4(5); // assignment over an object releases it
        EXPECT_EQ(object->refCount(), 2u);
    }
    EXPECT_EQ(object->refCount(), 1u);
}

TEST(VariantOwnership, AttachTakesOverAndDetachHandsBack) {
    FakeRef object;
    IDispatch* shared = object.share();
    {
        // attachDispatch adopts the reference that share() added instead of adding another, so the
        // count is 2, not 3. detachDispatch then hands that same reference to the caller and
        // empties the value, so only back->Release() gives it up.
        VARIANT attached = VARIANT::attachDispatch(shared);
        EXPECT_EQ(object->refCount(), 2u);
        IDispatch* back = attached.detachDispatch();
        EXPECT_EQ(back, object.get());
        EXPECT_EQ(attached.vt(), VT_EMPTY);
        EXPECT_EQ(object->refCount(), 2u);
        back->Release();

        // Detaching the other kind of interface hands out nothing and keeps the reference.
        VARIANT unknown = VARIANT::attachUnknown(object.share());
        // The VT_UNKNOWN value keeps its reference here and gives it up only when it is destroyed
        // at the end of the scope.
        EXPECT_EQ(unknown.detachDispatch(), nullptr);
        EXPECT_EQ(unknown.vt(), VT_UNKNOWN);
        EXPECT_EQ(object->refCount(), 2u);
    }
    EXPECT_EQ(object->refCount(), 1u);
}

TEST(VariantOwnership, LentPointersAreNeverReleasedButCopiesOwnTheirs) {
    FakeRef object;
    {
        // A lent value holds the pointer without a reference: the count stays 1 and nothing is
        // released when it goes. A copy of it is an owning value.
        VARIANT lent = VARIANT::lendDispatch(object.get());
        EXPECT_TRUE(lent.isLent());
        EXPECT_EQ(object->refCount(), 1u);
        {
            VARIANT copy = lent;
            EXPECT_FALSE(copy.isLent());
            EXPECT_EQ(object->refCount(), 2u);
        }
        EXPECT_EQ(object->refCount(), 1u);
        // view keeps pointing at an object that it holds no reference to, once the owning
        // temporary is gone.
        VARIANT view = VARIANT::fromDispatch(object.get()).lent();
        EXPECT_EQ(object->refCount(), 1u); // the temporary's reference went with it
        IDispatch* detached = view.detachDispatch();
        EXPECT_EQ(object->refCount(), 2u); // a detached lent pointer comes with a reference
        detached->Release();
    }
    EXPECT_EQ(object->refCount(), 1u);
}

TEST(VariantOwnership, MissingIsTheParamNotFoundError) {
    // The missing-argument marker is an error value whose code is DISP_E_PARAMNOTFOUND. isMissing
    // tests that code, so another error such as E_FAIL is not missing.
    const VARIANT missing = VARIANT::missing();
    EXPECT_EQ(missing.vt(), VT_ERROR);
    EXPECT_EQ(missing.scode(), DISP_E_PARAMNOTFOUND);
    EXPECT_TRUE(missing.isMissing());
    EXPECT_FALSE(VARIANT::fromError(E_FAIL).isMissing());
}

TEST(VariantChangeType, ConvertsWhatItCanAndRefusesTheRest) {
    const struct {
        const char* name;
        VARIANT source;
        VARTYPE type;
        HRESULT expected;
    } cases[] = {
        {"same type", VARIANT::fromI4(7), VT_I4, S_OK},
        {"unsigned to signed", VARIANT::fromUI4(7), VT_I4, S_OK},
        {"unsigned too big for signed", VARIANT::fromUI4(0x80000000u), VT_I4, DISP_E_OVERFLOW},
        {"negative to unsigned", VARIANT::fromI4(-1), VT_UI4, DISP_E_OVERFLOW},
        {"numeric text to integer", VARIANT::fromBstr(QStringLiteral(" 42 ")), VT_I4, S_OK},
        {"word to integer", VARIANT::fromBstr(QStringLiteral("many")), VT_I4, DISP_E_TYPEMISMATCH},
        {"text to date", VARIANT::fromBstr(QStringLiteral("2013-03-05")), VT_DATE,
         DISP_E_TYPEMISMATCH},
        {"error to text", VARIANT::fromError(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH},
        {"error to Boolean", VARIANT::fromError(E_FAIL), VT_BOOL, DISP_E_TYPEMISMATCH},
        {"date to text", VARIANT::fromDate(1.5), VT_BSTR, DISP_E_TYPEMISMATCH},
        {"integer to object", VARIANT::fromI4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH},
        {"empty to object", VARIANT(), VT_DISPATCH, DISP_E_TYPEMISMATCH},
        {"text to interface", VARIANT::fromBstr(QStringLiteral("x")), VT_UNKNOWN,
         DISP_E_TYPEMISMATCH},
    };
    // Each target starts as the integer 99, so a failed conversion is seen to empty it to VT_EMPTY
    // instead of keeping the old value. A success must give exactly the requested type. Overflows
    // traced: 0x80000000 is one past the largest signed 32-bit value, and -1 has no unsigned
    // value.
    for (const auto& c : cases) {
        VARIANT target = VARIANT::fromI4(99);
        EXPECT_EQ(VariantChangeType(target, c.source, c.type), c.expected) << c.name;
        if (FAILED(c.expected))
            EXPECT_EQ(target.vt(), VT_EMPTY) << c.name;
        else
            EXPECT_EQ(target.vt(), c.type) << c.name;
    }
}

TEST(VariantChangeType, KeepsValuesAcrossTypes) {
    VARIANT target;
    // One target is reused, and each conversion replaces the previous result. Traced: 5 becomes
    // VARIANT_TRUE, 0 becomes VARIANT_FALSE, spaced text 42 becomes 42, -12 becomes the text
    // "-12", and 3 becomes the date 3.0.
    ASSERT_EQ(VariantChangeType(target, VARIANT::fromI4(5), VT_BOOL), S_OK);
    EXPECT_EQ(target.boolVal(), VARIANT_TRUE);
    ASSERT_EQ(VariantChangeType(target, VARIANT::fromI4(0), VT_BOOL), S_OK);
    EXPECT_EQ(target.boolVal(), VARIANT_FALSE);
    ASSERT_EQ(VariantChangeType(target, VARIANT::fromBstr(QStringLiteral(" 42 ")), VT_I4), S_OK);
    EXPECT_EQ(target.lVal(), 42);
    ASSERT_EQ(VariantChangeType(target, VARIANT::fromI4(-12), VT_BSTR), S_OK);
    EXPECT_EQ(target.bstrVal(), QStringLiteral("-12"));
    ASSERT_EQ(VariantChangeType(target, VARIANT::fromI4(3), VT_DATE), S_OK);
    EXPECT_EQ(target.date(), 3.0);
}

TEST(VariantChangeType, ObjectsConvertBetweenInterfacesWithAReferenceOfTheirOwn) {
    FakeRef object;
    VARIANT target;
    {
        const VARIANT source = VARIANT::fromDispatch(object.get());
        // The converted value takes a reference of its own: the object, source and target make 3.
        // When source leaves the scope the count drops to 2, and converting back adds one for
        // back, so it is 3 again. Clearing both leaves the object's own 1.
        ASSERT_EQ(VariantChangeType(target, source, VT_UNKNOWN), S_OK);
        EXPECT_EQ(object->refCount(), 3u);
    }
    VARIANT back;
    ASSERT_EQ(VariantChangeType(back, target, VT_DISPATCH), S_OK);
    EXPECT_EQ(back.pdispVal(), object.get());
    EXPECT_EQ(object->refCount(), 3u);
    target.clear();
    back.clear();
    EXPECT_EQ(object->refCount(), 1u);

    // Once the object stops offering the dispatch interface, an interface value cannot become
    // VT_DISPATCH, so the conversion reports a type mismatch.
    object->SetOffersDispatch(false);
    IUnknown* unknown = object.share();
    const VARIANT plain = VARIANT::attachUnknown(unknown);
    EXPECT_EQ(VariantChangeType(back, plain, VT_DISPATCH), DISP_E_TYPEMISMATCH);
}

} // namespace
