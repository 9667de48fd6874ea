// The host objects behind the interfaces: each is created when a caller asks for it, counts its
// references and frees itself at zero. Every live object is listed in the host state, which is what the
// reference audit reads. Objects reach the model through the shared state, so a reference a caller keeps
// past the host's teardown still points at valid data.
#include "hosts/rebar-host/RebarHost.h"
#include "hosts/rebar-host/HostState.h"
#include "platform/vcl/TreeNodes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace rebarhost {

using namespace rebarscope;

namespace {

// Serves a building model through reference-counted interface objects. The host's constructor
// takes the model, settles the user data and creates the long-lived objects, which the shared
// state holds; floors, drawing objects, lists and property values are made on request and point
// into the model. A drawing object offers its geometry as parts of itself with one common count.
// Faults set in the model make a query refuse an interface or a getter return null. Since the
// state and its objects hold each other, Teardown must drop the state's references before the rest
// can be freed and audited.
bool Refused(const TObjectFaults& f, const char* name) {
    return f.Refused.count(name) != 0;
}
// Names the methods that hand back null without raising an error, whereas a refused interface
// fails in QueryInterface. The strings in the model must match the literals at the calls exactly.
bool Nil(const TObjectFaults& f, const char* name) {
    return f.NilOuts.count(name) != 0;
}

// ---- property values ----

class TPropValuesObj final : public TCounted, public IPropValues {
public:
    // Keeps a pointer into the model, not a copy. The state held by the base class keeps the model
    // alive for as long as this object exists.
    TPropValuesObj(State s, const TPropValueSet* values, std::string owner)
        : TCounted(std::move(s), "IPropValues of " + owner), FValues(values) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // Only the IUnknown id is answered here. Give adds the reference that the caller later
        // releases.
        if (iid == IUnknown::uuid) return Give<IPropValues>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The interface declares AddRef and Release and TCounted holds the count, so the macro joins
    // the two. The last Release deletes the object, which must therefore be made with new.
    HOST_UNKNOWN
    double GetFloat(int32_t Code) override { return Get(FValues->Floats, Code, 0.0); }
    // A code the set does not hold is no error: it reads as 0, as false, as an empty text or as an
    // empty polygon, and cannot be told from a stored value that is the same.
    int32_t GetInteger(int32_t Code) override { return Get(FValues->Integers, Code, 0); }
    void GetText(int32_t Code, std::string& Text) override {
        Text = Get(FValues->Texts, Code, std::string());
    }
    bool GetBoolean(int32_t Code) override { return Get(FValues->Booleans, Code, false); }
    void GetPoly(int32_t Code, TWXPoly& Poly) override { Poly = Get(FValues->Polys, Code, TWXPoly()); }

private:
    // The default also fixes the result type, so it has to be of the map's value type.
    template <class M, class V> static V Get(const M& m, int32_t code, V def) {
        auto it = m.find(code);
        return it == m.end() ? def : it->second;
    }
    const TPropValueSet* FValues;
};

// ---- entities ----

class TEntityObj final : public TCounted, public IEntity {
public:
    // The base class is built first and makes the audit name from the argument, because FEnt is
    // not yet set at that point.
    TEntityObj(State s, const TEntityData* e) : TCounted(s, "IEntity " + std::to_string(e->ID)), FEnt(e) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid || iid == IEntity::uuid) return Give<IEntity>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    void GetName(std::string& Text) override { Text = FEnt->Name; }
    uint8_t GetEntTypeID() override { return FEnt->EntType; }
    uint8_t GetSubKind() override { return FEnt->SubKind; }
    // Makes a new object at each call. Two calls give different pointers to the same values.
    void GetPropValues(ComPtr<IPropValues>& Values) override {
        Values = Hold<IPropValues>(
            new TPropValuesObj(FState, &FEnt->Values, "entity " + std::to_string(FEnt->ID)));
    }

private:
    const TEntityData* FEnt;
};

// ---- oblique elevations ----

class TObliquePointEnumObj final : public TCounted, public IObliquePointEnum {
public:
    // Walks the list in place. The pointer stays valid because it leads into the model or to the
    // static empty list in TObliqueObj::Points.
    TObliquePointEnumObj(State s, const std::vector<TObliquePointData>* pts, int32_t id)
        : TCounted(std::move(s), "IObliquePointEnum of " + std::to_string(id)), FPoints(pts) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid) return Give<IObliquePointEnum>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    void First() override { FIndex = 0; }
    // Stops one past the last point, so further calls at the end change nothing.
    void Next() override {
        if (FIndex < FPoints->size()) ++FIndex;
    }
    // Reset(false) leaves the walk where it is.
    void Reset(bool Value) override {
        if (Value) FIndex = 0;
    }
    // The caller has to test Eof first. An empty list is at its end from the start, so even the
    // first GetCurrent on it throws.
    void GetCurrent(TKObqP& Point) override {
        if (FIndex >= FPoints->size())
            throw vcl::Exception("no current elevation point: the walk is at its end");
        const TObliquePointData& p = (*FPoints)[FIndex];
        Point = {p.Dist, p.ValueBefore, p.Aux1, p.ValueAfter, p.Aux2};
    }
    bool Eof() override { return FIndex >= FPoints->size(); }

private:
    const std::vector<TObliquePointData>* FPoints;
    // Runs from 0 to the number of points, and that last value means the end.
    size_t FIndex = 0;
};

// Gives the elevations along a drawing object's axis, either point by point or read off at a
// distance.
class TObliqueObj final : public TCounted, public IObliqueElevIntf {
public:
    TObliqueObj(State s, const TDrawObjData* o)
        : TCounted(std::move(s), "IObliqueElevIntf of " + std::to_string(o->ID)), FObj(o) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // A refusal covers the IUnknown id as well, so such an object answers no query at all.
        if ((iid == IUnknown::uuid || iid == IObliqueElevIntf::uuid) &&
            !Refused(FObj->Faults, "IObliqueElevIntf"))
            return Give<IObliqueElevIntf>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    void GetPoints(ComPtr<IObliquePointEnum>& Enum) override {
        // The fault gives a null walk, which callers must tell apart from a walk without points.
        if (Nil(FObj->Faults, "GetPoints")) {
            Enum = nullptr;
            return;
        }
        Enum = Hold<IObliquePointEnum>(new TObliquePointEnumObj(FState, &Points(), FObj->ID));
    }
    // Finds the elevation at a distance along the axis, with one value for each side of it.
    // Outside the points the end value is carried on, on a point its two values are returned, and
    // in between the values are interpolated.
    TKObqP GetPointAt(double Dist) override {
        const auto& pts = Points();
        TKObqP r{Dist, 0, 0, 0, 0};
        // Without points the answer is zero elevation at the distance asked for.
        if (pts.empty()) return r;
        // The last argument tells a distance outside the end from one exactly on it. On the end
        // point its values before and after may still differ.
        if (Dist <= pts.front().Dist) return At(pts.front(), Dist, Dist < pts.front().Dist);
        if (Dist >= pts.back().Dist) return At(pts.back(), Dist, Dist > pts.back().Dist);
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const TObliquePointData& a = pts[i];
            const TObliquePointData& b = pts[i + 1];
            // An exact hit on an inner point keeps its step: the value before and the value after
            // are returned as they are.
            if (Dist == a.Dist) return At(a, Dist, false);
            if (Dist > a.Dist && Dist < b.Dist) {
                // The distance lies strictly between the two points here, so the divisor is above
                // zero.
                const double t = (Dist - a.Dist) / (b.Dist - a.Dist);
                // Goes from the value after the first point to the value before the second, so a
                // step at either point is not smeared over the segment. From 3000 at 0 to 3600 at
                // 6000, distance 1500 gives t = 0.25 and 3150.
                const double v = a.ValueAfter + (b.ValueBefore - a.ValueAfter) * t;
                return {Dist, v, a.Aux1 + (b.Aux1 - a.Aux1) * t, v, a.Aux2 + (b.Aux2 - a.Aux2) * t};
            }
        }
        // With ordinary numbers the loop has returned by now, since the first point lies below the
        // distance and the last above it, so some pair encloses it. What is left is a value such
        // as NaN, for which every comparison is false.
        return At(pts.back(), Dist, false);
    }

private:
    // Takes the polyline if the object has one, else the beam's axis. Returning the static empty
    // list lets callers hold a reference or pointer whether or not there are elevations.
    const std::vector<TObliquePointData>& Points() const {
        static const std::vector<TObliquePointData> none;
        const TPolylineGeom* g = FObj->Polyline ? &*FObj->Polyline
                                 : FObj->Beam   ? &FObj->Beam->Polyline
                                                : nullptr;
        return g && g->Oblique ? *g->Oblique : none;
    }
    // Beyond an end point the value on the outer side holds on both sides.
    static TKObqP At(const TObliquePointData& p, double dist, bool beyond) {
        if (!beyond) return {dist, p.ValueBefore, p.Aux1, p.ValueAfter, p.Aux2};
        // With 2900 before and 3000 after the first point, a distance of -100 gives 2900 on both
        // sides.
        const double v = dist < p.Dist ? p.ValueBefore : p.ValueAfter;
        return {dist, v, p.Aux1, v, p.Aux2};
    }
    const TDrawObjData* FObj;
};

// ---- beam spans ----

class TBeamSpanObj final : public TCounted, public IBeamSpan {
public:
    // The drawing object comes along for its id in the audit name and for its faults. The span's
    // numbers come from the span data alone.
    TBeamSpanObj(State s, const TBeamSpanData* d, const TDrawObjData* o, int32_t index)
        : TCounted(std::move(s), "IBeamSpan " + std::to_string(index) + " of " + std::to_string(o->ID)),
          FSpan(d), FObj(o) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // The refusal is read from the drawing object's faults, so it holds for all spans of a
        // beam together.
        if ((iid == IUnknown::uuid || iid == IBeamSpan::uuid) && !Refused(FObj->Faults, "IBeamSpan"))
            return Give<IBeamSpan>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    double GetElevation() override { return FSpan->Elevation; }
    int32_t GetBuild() override { return FSpan->Build; }
    int32_t GetWidth() override { return FSpan->Width; }
    int32_t GetStartDepth() override { return FSpan->StartDepth; }
    int32_t GetEndDepth() override { return FSpan->EndDepth; }
    int32_t GetStartDist() override { return FSpan->StartDist; }
    int32_t GetEndDist() override { return FSpan->EndDist; }

private:
    const TBeamSpanData* FSpan;
    const TDrawObjData* FObj;
};

class TBeamSpansObj final : public TCounted, public IBeamSpans {
public:
    // Points at the spans inside the beam's data, so it can be made only when the beam has spans.
    // GetSpans of the drawing object checks that.
    TBeamSpansObj(State s, const TBeamSpansData* d, const TDrawObjData* o)
        : TCounted(std::move(s), "IBeamSpans of " + std::to_string(o->ID)), FSpans(d), FObj(o) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if ((iid == IUnknown::uuid || iid == IBeamSpans::uuid) && !Refused(FObj->Faults, "IBeamSpans"))
            return Give<IBeamSpans>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    int32_t GetCount() override { return static_cast<int32_t>(FSpans->Items.size()); }
    bool GetFlag() override { return FSpans->Flag; }
    void GetItem(int32_t Index, ComPtr<IBeamSpan>& Span) override {
        // An index outside 0 to GetCount() - 1 throws and leaves the caller's pointer untouched.
        if (Index < 0 || Index >= GetCount())
            throw vcl::ERangeError("span index " + std::to_string(Index) + " out of range");
        Span = Hold<IBeamSpan>(
            new TBeamSpanObj(FState, &FSpans->Items[static_cast<size_t>(Index)], FObj, Index));
    }

private:
    const TBeamSpansData* FSpans;
    const TDrawObjData* FObj;
};

// ---- drawing objects ----

class TDrawObjObj;
// Declared ahead because a drawing object makes its own parent, while the body needs the finished
// class.
ComPtr<IEntDrawObj> MakeDrawObj(const State& s, const TFloorData* floor, const TDrawObjData* o);

// The operations every geometry interface shares with IEntDrawObj, answered by the drawing object itself;
// a geometry interface is a part of its object and shares its reference count.
template <class I> class TFacet : public I {
public:
    // Stores the reference and nothing else, because it runs while the owner is still being built.
    explicit TFacet(TDrawObjObj& owner) : FOwner(owner) {}
    // The bodies follow after TDrawObjObj, since they call into it and need its full definition.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    int32_t GetID() override;
    int32_t GetParentID() override;
    void GetParent(ComPtr<IEntDrawObj>& Parent) override;
    void GetEntity(ComPtr<IEntity>& Entity) override;
    void GetPropValues(ComPtr<IPropValues>& Values) override;
    void GetPropText(int32_t Code, std::string& Text) override;
    uint8_t GetDispType() override;

protected:
    TDrawObjObj& FOwner;
};

// One object for all the shapes a drawing object can have. Each geometry interface is a member,
// and QueryInterface hands out the address of a member only when the model has that geometry.
class TDrawObjObj final : public TCounted, public IEntDrawObj {
public:
    TDrawObjObj(State s, const TFloorData* floor, const TDrawObjData* o)
        : TCounted(std::move(s), "IEntDrawObj " + std::to_string(o->ID)), Floor(floor), Obj(o), Line(*this),
          Section(*this), XJ(*this), YZ(*this), Face(*this), Poly(*this), Beam(*this), Hole(*this) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        // The faults are read at each query, so a fault set in the model later also affects
        // objects that are already alive.
        const TObjectFaults& f = Obj->Faults;
        // An interface is offered when its data is there and the model does not refuse it by this
        // name.
        auto offer = [&](const char* name, bool has) { return has && !Refused(f, name); };
        // IUnknown cannot be refused and gives the same pointer whichever part was asked, so
        // callers can compare it to tell whether two interfaces belong to one object.
        if (iid == IUnknown::uuid || (iid == IEntDrawObj::uuid && offer("IEntDrawObj", true)))
            return Give<IEntDrawObj>(this, object);
        if (iid == ILineEDO::uuid && offer("ILineEDO", Obj->Line.has_value()))
            return Give<ILineEDO>(&Line, object);
        if (iid == ISectionEDO::uuid && offer("ISectionEDO", Obj->Section.has_value()))
            return Give<ISectionEDO>(&Section, object);
        if (iid == IXJBoardEDO::uuid && offer("IXJBoardEDO", Obj->XJBoard.has_value()))
            return Give<IXJBoardEDO>(&XJ, object);
        if (iid == IYZBoardEDO::uuid && offer("IYZBoardEDO", Obj->YZBoard.has_value()))
            return Give<IYZBoardEDO>(&YZ, object);
        if (iid == IFaceEDO::uuid && offer("IFaceEDO", Obj->Face.has_value()))
            return Give<IFaceEDO>(&Face, object);
        if (iid == IPolylineEDO::uuid && offer("IPolylineEDO", Obj->Polyline.has_value()))
            return Give<IPolylineEDO>(&Poly, object);
        // A beam also answers as a polyline, if it has no polyline of its own to offer. Refusing
        // IBeamEDO takes this away too, since the pointer handed out is the beam part.
        if (iid == IPolylineEDO::uuid && offer("IPolylineEDO", Obj->Beam.has_value()) &&
            offer("IBeamEDO", true))
            return Give<IPolylineEDO>(&Beam, object);
        if (iid == IBeamEDO::uuid && offer("IBeamEDO", Obj->Beam.has_value()))
            return Give<IBeamEDO>(&Beam, object);
        if (iid == IHoleEDO::uuid && offer("IHoleEDO", Obj->Hole.has_value()))
            return Give<IHoleEDO>(&Hole, object);
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    int32_t GetID() override { return Obj->ID; }
    int32_t GetParentID() override { return Obj->ParentID; }
    // The result is null for an object without a parent (-1), for a parent not found on the same
    // floor, and under the fault. A parent that is found gets a new object per call, so compare
    // parents by id and not by the pointer received.
    void GetParent(ComPtr<IEntDrawObj>& Parent) override {
        Parent = nullptr;
        if (Nil(Obj->Faults, "GetParent") || Obj->ParentID == -1) return;
        if (const TDrawObjData* o = Floor->FindObject(Obj->ParentID)) Parent = MakeDrawObj(FState, Floor, o);
    }
    void GetEntity(ComPtr<IEntity>& Entity) override {
        // Cleared first, so that an entity the floor does not list gives null and not the caller's
        // old pointer.
        Entity = nullptr;
        if (Nil(Obj->Faults, "GetEntity")) return;
        if (const TEntityData* e = Floor->FindEntity(Obj->EntityID))
            Entity = Hold<IEntity>(new TEntityObj(FState, e));
    }
    void GetPropValues(ComPtr<IPropValues>& Values) override {
        Values = nullptr;
        if (Nil(Obj->Faults, "GetPropValues")) return;
        Values =
            Hold<IPropValues>(new TPropValuesObj(FState, &Obj->Values, "object " + std::to_string(Obj->ID)));
    }
    // A code without text gives an empty string, and faults play no part here.
    void GetPropText(int32_t Code, std::string& Text) override {
        auto it = Obj->Texts.find(Code);
        Text = it == Obj->Texts.end() ? std::string() : it->second;
    }
    uint8_t GetDispType() override { return Obj->DispType; }

    // Used by the polyline part and the beam part. The geometry passed in only decides whether
    // there are elevations: TObliqueObj finds the points again from the object, polyline before
    // beam.
    void GetOblique(const TPolylineGeom& g, ComPtr<IObliqueElevIntf>& Oblique) {
        Oblique = nullptr;
        if (!g.Oblique || Nil(Obj->Faults, "GetOblique")) return;
        Oblique = Hold<IObliqueElevIntf>(new TObliqueObj(FState, Obj));
    }
    // Reads the beam data without a test. That holds because the beam part calls it and is handed
    // out only for objects that have a beam.
    void GetSpans(ComPtr<IBeamSpans>& Spans) {
        Spans = nullptr;
        if (!Obj->Beam->Spans || Nil(Obj->Faults, "GetSpans")) return;
        Spans = Hold<IBeamSpans>(new TBeamSpansObj(FState, &*Obj->Beam->Spans, Obj));
    }

    // The floor is kept beside the object because parent and entity are looked up by id on that
    // floor.
    const TFloorData* Floor;
    const TDrawObjData* Obj;

    // Like the other parts, this one opens its optional data unchecked and relies on
    // QueryInterface having offered it only when the data is there. Do not pass out a part by
    // another way.
    struct TLine final : TFacet<ILineEDO> {
        using TFacet::TFacet;
        void GetSeg(TWXLine& Seg) override { Seg = FOwner.Obj->Line->Seg; }
        double GetWidth() override { return FOwner.Obj->Line->Width; }
        double GetOffset() override { return FOwner.Obj->Line->Offset; }
    } Line;
    struct TSection final : TFacet<ISectionEDO> {
        using TFacet::TFacet;
        void GetOutline(TWXPoly& Poly) override { Poly = FOwner.Obj->Section->Outline; }
        void GetInsertPoint(TWPoint& P) override { P = FOwner.Obj->Section->InsertPoint; }
        double GetAngle() override { return FOwner.Obj->Section->Angle; }
    } Section;
    // This board and the next have the same three getters but read separate data, so an object may
    // carry either one or both.
    struct TXJ final : TFacet<IXJBoardEDO> {
        using TFacet::TFacet;
        void GetOutline(TWXPoly& Poly) override { Poly = FOwner.Obj->XJBoard->Outline; }
        int32_t GetSlopeEdge() override { return FOwner.Obj->XJBoard->SlopeEdge; }
        double GetSlope() override { return FOwner.Obj->XJBoard->Slope; }
    } XJ;
    struct TYZ final : TFacet<IYZBoardEDO> {
        using TFacet::TFacet;
        void GetOutline(TWXPoly& Poly) override { Poly = FOwner.Obj->YZBoard->Outline; }
        int32_t GetSlopeEdge() override { return FOwner.Obj->YZBoard->SlopeEdge; }
        double GetSlope() override { return FOwner.Obj->YZBoard->Slope; }
    } YZ;
    struct TFace final : TFacet<IFaceEDO> {
        using TFacet::TFacet;
        void GetOutline(TWXPoly& Poly) override { Poly = FOwner.Obj->Face->Outline; }
    } Face;
    // Reads the object's own polyline, whereas the beam part below reads the one inside the beam
    // data.
    struct TPoly final : TFacet<IPolylineEDO> {
        using TFacet::TFacet;
        void GetAxis(TWXPolyline& Axis) override { Axis = FOwner.Obj->Polyline->Axis; }
        double GetWidth() override { return FOwner.Obj->Polyline->Width; }
        double GetOffset() override { return FOwner.Obj->Polyline->Offset; }
        // Passed to the owner so that the fault check is in one place for both parts.
        void GetOblique(ComPtr<IObliqueElevIntf>& Oblique) override {
            FOwner.GetOblique(*FOwner.Obj->Polyline, Oblique);
        }
    } Poly;
    // Implements the beam interface together with the polyline one it extends, which is why the
    // same member can answer both queries.
    struct TBeam final : TFacet<IBeamEDO> {
        using TFacet::TFacet;
        void GetAxis(TWXPolyline& Axis) override { Axis = FOwner.Obj->Beam->Polyline.Axis; }
        double GetWidth() override { return FOwner.Obj->Beam->Polyline.Width; }
        double GetOffset() override { return FOwner.Obj->Beam->Polyline.Offset; }
        void GetOblique(ComPtr<IObliqueElevIntf>& Oblique) override {
            FOwner.GetOblique(FOwner.Obj->Beam->Polyline, Oblique);
        }
        void GetSpans(ComPtr<IBeamSpans>& Spans) override { FOwner.GetSpans(Spans); }
    } Beam;
    struct THole final : TFacet<IHoleEDO> {
        using TFacet::TFacet;
        double GetPosition() override { return FOwner.Obj->Hole->Position; }
        void GetPlanLine(TWXPolyline& Line) override { Line = FOwner.Obj->Hole->PlanLine; }
    } Hole;
};

// The owner decides, so any geometry interface can be traded for any other that the object offers.
template <class I> HRESULT TFacet<I>::QueryInterface(REFIID iid, void** object) {
    return FOwner.QueryInterface(iid, object);
}
// A reference to a part keeps the whole drawing object alive.
template <class I> uint32_t TFacet<I>::AddRef() {
    return FOwner.AddRef();
}
// May delete the owner and this part with it, so nothing of the part may be used after the call.
// The count is returned by value.
template <class I> uint32_t TFacet<I>::Release() {
    return FOwner.Release();
}
// From here on the shared operations are plain forwards, so every part gives the same answers and
// follows the same faults as the object itself.
template <class I> int32_t TFacet<I>::GetID() {
    return FOwner.GetID();
}
template <class I> int32_t TFacet<I>::GetParentID() {
    return FOwner.GetParentID();
}
template <class I> void TFacet<I>::GetParent(ComPtr<IEntDrawObj>& Parent) {
    FOwner.GetParent(Parent);
}
template <class I> void TFacet<I>::GetEntity(ComPtr<IEntity>& Entity) {
    FOwner.GetEntity(Entity);
}
template <class I> void TFacet<I>::GetPropValues(ComPtr<IPropValues>& Values) {
    FOwner.GetPropValues(Values);
}
template <class I> void TFacet<I>::GetPropText(int32_t Code, std::string& Text) {
    FOwner.GetPropText(Code, Text);
}
template <class I> uint8_t TFacet<I>::GetDispType() {
    return FOwner.GetDispType();
}

ComPtr<IEntDrawObj> MakeDrawObj(const State& s, const TFloorData* floor, const TDrawObjData* o) {
    return Hold<IEntDrawObj>(new TDrawObjObj(s, floor, o));
}

// Null when the floor does not list the object's entity.
const TEntityData* EntityOf(const TFloorData& f, const TDrawObjData& o) {
    return f.FindEntity(o.EntityID);
}

// A fixed selection of one floor's objects. It keeps its own floor pointer, so it goes on giving
// the same objects after the container has moved to another floor.
class TEDOListObj final : public TCounted, public IEDOList {
public:
    // The type serves the audit name. The selection itself has been made by the caller.
    TEDOListObj(State s, const TFloorData* f, std::vector<const TDrawObjData*> items, uint8_t type)
        : TCounted(std::move(s), "IEDOList of type " + std::to_string(type)), FFloor(f),
          FItems(std::move(items)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid) return Give<IEDOList>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }
    // A new drawing object per call, so asking twice for an index gives two separately counted
    // objects.
    void GetItem(int32_t Index, ComPtr<IEntDrawObj>& Edo) override {
        if (Index < 0 || Index >= GetCount())
            throw vcl::ERangeError("drawing-object index " + std::to_string(Index) + " out of range");
        Edo = MakeDrawObj(FState, FFloor, FItems[static_cast<size_t>(Index)]);
    }

private:
    const TFloorData* FFloor;
    std::vector<const TDrawObjData*> FItems;
};

// ---- containers ----

void Include(TWRect& box, bool& any, double x, double y) {
    // The first point sets all four sides. Growing from a zero box would pull in the origin:
    // (5000, 4000) and (7000, 3000) must give 5000 to 7000 by 3000 to 4000.
    if (!any) {
        box = {x, y, x, y};
        any = true;
        return;
    }
    box.MinX = std::min(box.MinX, x);
    box.MinY = std::min(box.MinY, y);
    box.MaxX = std::max(box.MaxX, x);
    box.MaxY = std::max(box.MaxY, y);
}

void IncludeVertices(TWRect& box, bool& any, const std::vector<TWXPoint>& pts) {
    for (const TWXPoint& p : pts) {
        const double x = p.X, y = p.Y, r = p.R;
        // A point of kind 5 counts with its radius to all sides: (1000, 1000) with 200 adds 800 to
        // 1200 both ways. For the other kinds the radius is ignored and the vertex alone counts.
        if (p.Kind == 5) {
            Include(box, any, x - r, y - r);
            Include(box, any, x + r, y + r);
        } else {
            Include(box, any, x, y);
        }
    }
}

// Looks up the drawing objects of one floor. The base container begins on the current floor, the
// floor container on none, and LoadFloor moves either of them.
class TEDOContainerObj final : public TCounted, public IEDOContainer {
public:
    TEDOContainerObj(State s, const char* name, std::optional<int32_t> floor)
        : TCounted(std::move(s), name), FFloorID(floor) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid || iid == IEDOContainer::uuid) return Give<IEDOContainer>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    void LoadFloor(int32_t FloorID, const vcl::TDataPacket& Data) override {
        const TFloorData* f = FState->Model.FindFloor(FloorID);
        if (!f) throw vcl::Exception("LoadFloor: the building has no floor " + std::to_string(FloorID));
        // Columns are found by name, so their order in the packet does not matter.
        const int32_t floorField = Data.FieldIndex("FloorID"), idField = Data.FieldIndex("EdoID");
        // The packet must describe exactly this floor: both columns present and as many rows as
        // the floor has objects.
        bool matches = floorField >= 0 && idField >= 0 && Data.Rows.size() == f->Objects.size();
        // Rows are compared in the model's order, so the same ids in another order are refused.
        // The loop ends at the first row that differs.
        for (size_t i = 0; matches && i < Data.Rows.size(); ++i) {
            const auto& v = Data.Rows[i].Values;
            // get_if gives null when the cell holds another type or no number, and the row then
            // counts as a mismatch.
            const auto* fl = std::get_if<int32_t>(&v[static_cast<size_t>(floorField)]);
            const auto* id = std::get_if<int32_t>(&v[static_cast<size_t>(idField)]);
            matches = fl && id && *fl == FloorID && *id == f->Objects[i].ID;
        }
        if (!matches)
            throw vcl::Exception("LoadFloor: the packet is not the drawing-object packet of floor " +
                                 std::to_string(FloorID));
        // Set only after every check has passed, so a refused packet leaves the container on its
        // former floor and out of the list of loads.
        FFloorID = FloorID;
        FState->LoadedFloors.push_back(FloorID);
    }
    void GetDrawObjs(uint8_t EntType, ComPtr<IEDOList>& List) override {
        List = nullptr;
        const TFloorData* f = Floor();
        // A container that has not loaded a floor yields null and does not throw.
        if (!f) return;
        // The viewer asks for every type in turn: a type that no entity has needs no pass over the objects,
        // and the others look each object's entity up in the floor's index.
        bool any = false;
        for (const TEntityData& e : f->Entities)
            any = any || e.EntType == EntType;
        if (!any) return;
        std::vector<const TDrawObjData*> items;
        // Objects whose entity is not listed on the floor are left out, and the rest keep the
        // model's order.
        for (const TDrawObjData& o : f->Objects)
            if (const TEntityData* e = f->FindEntity(o.EntityID); e != nullptr && e->EntType == EntType)
                items.push_back(&o);
        // When nothing matches the list stays null, so callers test the pointer and do not meet a
        // list with a count of 0.
        if (!items.empty()) List = Hold<IEDOList>(new TEDOListObj(FState, f, std::move(items), EntType));
    }
    // Searches the loaded floor only. An id from another floor gives null.
    void FindDrawObj(int32_t ID, ComPtr<IEntDrawObj>& Edo) override {
        Edo = nullptr;
        if (const TFloorData* f = Floor())
            if (const TDrawObjData* o = f->FindObject(ID)) Edo = MakeDrawObj(FState, f, o);
    }
    void GetExtent(TCoordTrans& Trans, int32_t Mode, TWRect& Box) override {
        // Logged before the floor is looked up, so a call without a floor is recorded as well.
        // Mode and transformation go into the log and have no influence on the box.
        FState->ExtentCalls.push_back({Mode, Trans.Scale, Trans.WorldCenter});
        // Stays all zero when there is no floor or no object has geometry.
        Box = {};
        bool any = false;
        if (const TFloorData* f = Floor())
            for (const TDrawObjData& o : f->Objects) {
                if (o.Line) {
                    const TWXLine s = o.Line->Seg;
                    // The same rule as for outline points of kind 5, applied to the segment's
                    // start. Its end point is then not counted.
                    if (s.Kind == 5) {
                        Include(Box, any, s.StartX - s.R, s.StartY - s.R);
                        Include(Box, any, s.StartX + s.R, s.StartY + s.R);
                    } else {
                        Include(Box, any, s.StartX, s.StartY);
                        Include(Box, any, s.EndX, s.EndY);
                    }
                }
                // These are separate tests and not a chain, because an object may carry several
                // geometries and each has to widen the box.
                if (o.Section) IncludeVertices(Box, any, o.Section->Outline);
                if (o.XJBoard) IncludeVertices(Box, any, o.XJBoard->Outline);
                if (o.YZBoard) IncludeVertices(Box, any, o.YZBoard->Outline);
                if (o.Face) IncludeVertices(Box, any, o.Face->Outline);
                // Axes count by their vertices alone, without the width of the element.
                if (o.Polyline) IncludeVertices(Box, any, o.Polyline->Axis);
                if (o.Beam) IncludeVertices(Box, any, o.Beam->Polyline.Axis);
                if (o.Hole) IncludeVertices(Box, any, o.Hole->PlanLine);
            }
    }
    void GetHintText(int32_t ID, std::string& Text) override {
        Text.clear();
        if (const TFloorData* f = Floor())
            if (const TDrawObjData* o = f->FindObject(ID)) {
                // A hint set in the model wins, even an empty one. Otherwise the text is name and
                // id, as in "DJ1 (1000005)", and without an entity the name part is empty.
                const TEntityData* e = EntityOf(*f, *o);
                Text =
                    o->Hint ? *o->Hint : (e ? e->Name : std::string()) + " (" + std::to_string(o->ID) + ")";
            }
    }

private:
    // Looks the floor up by id at each use, so the container holds no pointer into the model
    // between calls.
    const TFloorData* Floor() const { return FFloorID ? FState->Model.FindFloor(*FFloorID) : nullptr; }
    std::optional<int32_t> FFloorID;
};

class TEntContainerObj final : public TCounted, public IEntContainer {
public:
    TEntContainerObj(State s, const char* name, std::optional<int32_t> floor)
        : TCounted(std::move(s), name), FFloorID(floor) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid) return Give<IEntContainer>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    void LoadFloor(int32_t FloorID, bool, int32_t, int32_t) override {
        if (!FState->Model.FindFloor(FloorID))
            throw vcl::Exception("LoadFloor: the building has no floor " + std::to_string(FloorID));
        FFloorID = FloorID;
    }

private:
    std::optional<int32_t> FFloorID;
};

// ---- floors ----

class TFloorInfoObj final : public TCounted, public IFloorInfoEx {
public:
    // The parent is null for a floor taken from the building's own list, and the containing floor
    // for a sub-floor.
    TFloorInfoObj(State s, const TFloorData* f, const TFloorData* parent)
        : TCounted(std::move(s), "IFloorInfo " + std::to_string(f->ID)), FFloor(f), FParent(parent) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        if (iid == IUnknown::uuid || iid == IFloorInfo::uuid) return Give<IFloorInfo>(this, object);
        // The extended interface can be refused by itself, and the object then still answers as a
        // plain IFloorInfo.
        if (iid == IFloorInfoEx::uuid && !Refused(FFloor->Faults, "IFloorInfoEx"))
            return Give<IFloorInfoEx>(this, object);
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    int32_t GetID() override { return FFloor->ID; }
    void GetParent(ComPtr<IFloorInfo>& Parent) override {
        Parent = nullptr;
        if (!FParent || Nil(FFloor->Faults, "GetParent")) return;
        // The parent's own parent is asked from the model, so that a caller can go on climbing
        // from the result.
        Parent = Hold<IFloorInfo>(new TFloorInfoObj(FState, FParent, FState->Model.ParentOf(FParent)));
    }
    void GetNumberText(std::string& Text) override { Text = FFloor->NumberText; }
    void GetName(std::string& Text) override { Text = FFloor->Name; }
    double GetHeight() override { return FFloor->Height; }
    double GetElevation() override { return FFloor->Elevation; }
    int32_t GetSubFloorCount() override { return static_cast<int32_t>(FFloor->SubFloors.size()); }
    void GetSubFloor(int32_t Index, ComPtr<IFloorInfo>& Floor) override {
        Floor = nullptr;
        // The range is tested before the fault, so a wrong index throws even when the model asks
        // for null results.
        if (Index < 0 || Index >= GetSubFloorCount())
            throw vcl::ERangeError("sub-floor index " + std::to_string(Index) + " out of range");
        if (Nil(FFloor->Faults, "GetSubFloor")) return;
        Floor = Hold<IFloorInfo>(
            new TFloorInfoObj(FState, &FFloor->SubFloors[static_cast<size_t>(Index)], FFloor));
    }

private:
    const TFloorData* FFloor;
    const TFloorData* FParent;
};

class TFloorsObj final : public TCounted, public IFloors {
public:
    explicit TFloorsObj(State s) : TCounted(std::move(s), "IFloors") {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid) return Give<IFloors>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    int32_t GetCount() override { return static_cast<int32_t>(FState->Model.Floors.size()); }
    void GetItem(int32_t Index, ComPtr<IFloorInfo>& Floor) override {
        Floor = nullptr;
        if (Index < 0 || Index >= GetCount())
            throw vcl::ERangeError("floor index " + std::to_string(Index) + " out of range");
        if (Nil(FState->Model.Faults, "GetItem")) return;
        // Floors in this list stand at the top, hence no parent.
        Floor = Hold<IFloorInfo>(
            new TFloorInfoObj(FState, &FState->Model.Floors[static_cast<size_t>(Index)], nullptr));
    }
    void GetCurrentFloor(ComPtr<IFloorInfo>& Floor) override {
        Floor = nullptr;
        if (Nil(FState->Model.Faults, "GetCurrentFloor")) return;
        const TFloorData* current = FState->Model.FindFloor(FState->Model.CurrentFloorID);
        // Here the parent is asked from the model, whereas GetItem knows there is none.
        Floor = Hold<IFloorInfo>(new TFloorInfoObj(FState, current, FState->Model.ParentOf(current)));
    }
};

class TEntGroupDictsObj final : public TCounted, public IEntGroupDicts {
public:
    explicit TEntGroupDictsObj(State s) : TCounted(std::move(s), "IEntGroupDicts") {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid) return Give<IEntGroupDicts>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    // A root captioned RootText, and under it each group's entity types in the model's order, each node
    // carrying its type as its data and its image index. The fixed arguments choose nothing in this host.
    // Without a tree there is no root.
    void FillEntTypeTree(vcl::TTreeView* Tree, vcl::TTreeNode*& Node, bool, int32_t, int32_t, int32_t,
                         const std::string& RootText) override {
        Node = nullptr;
        if (!Tree) return;
        // The root carries null as its data.
        vcl::TTreeNode* root = Tree->Items().AddChildObject(nullptr, RootText, nullptr);
        for (const TEntGroupData& g : FState->Model.Groups)
            for (const auto& [type, caption] : g.Types) {
                // The type is stored as a number in the pointer-sized data field, not as an
                // address, so it is read back by the reverse cast and must not be dereferenced.
                // All groups hang directly under the root, and their names are not shown.
                vcl::TTreeNode* n = Tree->Items().AddChildObject(
                    root, caption, reinterpret_cast<void*>(static_cast<intptr_t>(type)));
                n->ImageIndex = type;
            }
        // Handed out last, once the children are in place.
        Node = root;
    }
};

} // namespace

// ---- data servers ----
ComPtr<IProjDataSvr> MakeProjDataSvr(const std::shared_ptr<THostState>& s);
ComPtr<ISysDataSvr> MakeSysDataSvr(const std::shared_ptr<THostState>& s);
ComPtr<IUserDataSvr> MakeUserDataSvr(const std::shared_ptr<THostState>& s);

// The order counts: the model is moved in first, then the user-data path and contents are settled,
// and the objects come last, since the containers start from the model's current floor.
TRebarHost::TRebarHost(TBuildingModel model, const std::string& userDataPath)
    : FState(std::make_shared<THostState>()) {
    FState->Model = std::move(model);
    FState->UserDataPath = userDataPath;
    // A path given by the caller wins over the one in the model.
    if (FState->UserDataPath.empty() && !FState->Model.UserDataFile.empty()) {
        std::filesystem::path p(FState->Model.UserDataFile);
        // A relative name is taken from the model file's folder: user.json beside /data/house.json
        // becomes /data/user.json. A model without a source path leaves the name relative to the
        // working directory.
        if (p.is_relative() && !FState->Model.SourcePath.empty())
            p = std::filesystem::path(FState->Model.SourcePath).parent_path() / p;
        FState->UserDataPath = p.string();
    }
    // A copy, so the model's own user data stays as it was loaded while the host's changes.
    FState->User = FState->Model.UserData;
    // Only a file that is not there starts from the model's own user data; one that is there but cannot
    // be read stops the host, so that its first change never writes over it.
    std::error_code error;
    // With an empty path exists() is not called and the error stays clear. A file that is simply
    // missing sets no error either, but one that cannot be looked up does.
    const bool there = !FState->UserDataPath.empty() && std::filesystem::exists(FState->UserDataPath, error);
    if (error) throw EModelFileError(FState->UserDataPath + ": " + error.message());
    // Replaces the model's user data as a whole and does not merge the two.
    if (there) FState->User = ReadUserDataFile(FState->UserDataPath);
    const int32_t current = FState->Model.CurrentFloorID;
    // From here on the state holds objects that hold the state. This ring keeps both alive until
    // Teardown breaks it.
    FState->Floors = Hold<IFloors>(new TFloorsObj(FState));
    FState->BaseEnts = Hold<IEntContainer>(new TEntContainerObj(FState, "IEntContainer (base)", current));
    // No floor yet, so this pair gives nothing until LoadFloor has been called on it.
    FState->FloorEnts =
        Hold<IEntContainer>(new TEntContainerObj(FState, "IEntContainer (floor)", std::nullopt));
    FState->BaseEdos = Hold<IEDOContainer>(new TEDOContainerObj(FState, "IEDOContainer (base)", current));
    FState->FloorEdos =
        Hold<IEDOContainer>(new TEDOContainerObj(FState, "IEDOContainer (floor)", std::nullopt));
    FState->Proj = MakeProjDataSvr(FState);
    FState->Sys = MakeSysDataSvr(FState);
    FState->User_ = MakeUserDataSvr(FState);
    FState->Groups = Hold<IEntGroupDicts>(new TEntGroupDictsObj(FState));
}

std::unique_ptr<TRebarHost> TRebarHost::Load(const std::string& modelPath, const std::string& userDataPath) {
    return std::make_unique<TRebarHost>(ReadBuildingModel(modelPath), userDataPath);
}

TRebarHost::~TRebarHost() {
    // Without this the ring of references would keep the state from being freed. The report is
    // dropped, so a caller who wants it calls Teardown first, and the second call then finds the
    // references already null.
    Teardown();
}

ComPtr<IFloors> TRebarHost::Floors() const {
    // Like the getters that follow, this returns another reference to the one object the state
    // holds, and null after Teardown.
    return FState->Floors;
}
ComPtr<IEntContainer> TRebarHost::BaseEnts() const {
    return FState->BaseEnts;
}
ComPtr<IEDOContainer> TRebarHost::BaseEdos() const {
    return FState->BaseEdos;
}
ComPtr<IEntContainer> TRebarHost::FloorEnts() const {
    return FState->FloorEnts;
}
ComPtr<IEDOContainer> TRebarHost::FloorEdos() const {
    return FState->FloorEdos;
}
ComPtr<IProjDataSvr> TRebarHost::ProjDataSvr() const {
    return FState->Proj;
}
ComPtr<ISysDataSvr> TRebarHost::SysDataSvr() const {
    return FState->Sys;
}
ComPtr<IUserDataSvr> TRebarHost::UserDataSvr() const {
    return FState->User_;
}
ComPtr<IEntGroupDicts> TRebarHost::EntGroupDicts() const {
    return FState->Groups;
}
// Open to changes, and live objects see them at once because they read the model through pointers.
// Changing values is fine at any time, but adding or removing floors, objects or spans can move
// the vectors' elements under objects that still point at them.
TBuildingModel& TRebarHost::Model() {
    return FState->Model;
}
const TUserData& TRebarHost::UserData() const {
    return FState->User;
}
const std::string& TRebarHost::UserDataPath() const {
    return FState->UserDataPath;
}
// One entry per successful load of a drawing-object container, in call order and with repeats.
const std::vector<int32_t>& TRebarHost::LoadedFloors() const {
    return FState->LoadedFloors;
}
const std::vector<TExtentCall>& TRebarHost::ExtentCalls() const {
    return FState->ExtentCalls;
}
// Includes the objects the state itself holds, so it is not zero on a fresh host. Compare it
// before and after an action, or read it after Teardown.
size_t TRebarHost::LiveObjects() const {
    return FState->Live.size();
}

std::vector<std::string> TRebarHost::Teardown() {
    // An object freed here takes itself off the live list and lets go of the state. The host's own
    // reference keeps the state in being meanwhile, so the list can still be read below.
    FState->Floors = nullptr;
    FState->BaseEnts = nullptr;
    FState->FloorEnts = nullptr;
    FState->BaseEdos = nullptr;
    FState->FloorEdos = nullptr;
    FState->Proj = nullptr;
    FState->Sys = nullptr;
    FState->User_ = nullptr;
    FState->Groups = nullptr;
    std::vector<std::string> report;
    // What remains is held by callers. The entry points at the object's own counter, so the number
    // is the present one, as in "IEntity 1001: 2 references".
    for (const auto& [object, entry] : FState->Live)
        report.push_back(entry.first + ": " + std::to_string(*entry.second) +
                         (*entry.second == 1 ? " reference" : " references"));
    // The live list is hashed and has no fixed order, so sorting makes reports comparable from run
    // to run.
    std::sort(report.begin(), report.end());
    return report;
}

} // namespace rebarhost
