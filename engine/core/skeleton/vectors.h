#pragma once
// The skeleton model. A tvect is one bone: a segment that starts at its
// parent's end, points along an angle relative to its parent and has a
// length, a key (stored pose) per phase and a motor. A tskelet is the root of
// a bone tree with a name, up to seven phases, a size (50 = natural), a flip
// state and the robot that drives every bone's motor. A tvPoint is a shape
// vertex bound to a bone, stored relative to it so that shapes follow the
// skeleton, with up to four control vertices.
//
// Units: a bone of Length L is drawn L * Size / 50 long; angles are degrees,
// the direction of absolute angle a being (sin a, -cos a) in the y-up world,
// so 0 points down the screen and 90 to the right. Phase keys keep the length
// in units of 20 (low byte) and the angle in units of 3 degrees (high byte).
//
// Ownership: a bone owns its children and its motor; the bone list (the
// actor's, entry 0 the actor itself) and edit handles are only referred to.
// Main thread only (or the one thread that owns the actor).

#include "engine/core/geometry/MPoint.h"
#include "engine/core/skeleton/VMotor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The actor's bone list: the actor (or skeleton) first, then its bones in
// pre-order. Shapes and bones refer to it through tgobject::Owner.
using BoneList = std::vector<tgobject*>;

// Bone flags.
inline constexpr int32_t kBoneLengthLocked = 1;
inline constexpr int32_t kBoneRelativeAngle = 2;
inline constexpr int32_t kBoneLocked = 4;
inline constexpr int32_t kBoneFlipped = 32;

// Vertex flags: how many control vertices (the largest count wins), and
// whether they stand at right angles to each other.
inline constexpr int32_t kVertexTwoControls = 8;
inline constexpr int32_t kVertexRightAngles = 32;
inline constexpr int32_t kVertexThreeControls = 256;
inline constexpr int32_t kVertexFourControls = 512;

inline constexpr int32_t KeepCoord = 9999;
inline constexpr int32_t kMaxPhases = 7;
inline constexpr int16_t kBoneKind = 2;
inline constexpr int16_t kSkeletonKind = 6;
// Handle id of the skeleton's rotate point.
inline constexpr int16_t kRotatePointId = 51;

// Limits of a bone tree read from a file: the bone list holds ids 0..1000,
// and no jointed figure is deeper than this.
inline constexpr int32_t kMaxBones = 1000;
inline constexpr int32_t kMaxBoneDepth = 256;
// The longest bone a file may hold, either way: the span of the 32-bit
// coordinates. A longer one, an infinity or a NaN would reach past what the
// end point's arithmetic can hold, and is refused.
inline constexpr float kMaxBoneLength = 2147483648.0f;

class tvect;
class tskelet;

class tvPoint : public tgobject {
public:
    // shape: the shape that owns the vertex; its Owner is the bone list. Not
    // owned. With a bone the position is kept and re-expressed relative to it.
    tvPoint(tgobject* shape, tvect* bone, int32_t x, int32_t y);
    ~tvPoint() override;

    // The vertex record, little-endian: int32 Y, int32 X, int16 Flags, int16
    // Bone, then (int32 Y, int32 X) for each control vertex the flags ask
    // for: 12, 28, 36 or 44 bytes. A cut record raises ReadFailure.
    static std::unique_ptr<tvPoint> CreateFromStream(tgobject* shape, Stream* stream);
    static std::unique_ptr<tvPoint> CreateFromStream(tgobject* shape, platform::ByteCursor& in);

    virtual int32_t ReplaceBone(tvect* oldBone, tvect* newBone);
    virtual void SaveToStream(Stream* stream);
    // Flags and Bone as one byte each.
    virtual void SaveCompact(Stream* stream);
    // The absolute position; p is left alone without a shape.
    virtual void GetPos(TPoint& p);
    virtual void CreateHandles(tp3d* display, bool enabled);
    virtual void RemoveHandles();
    void HandleMoved(int16_t id, tp3d* display, double& x, double& y, double& z) override;

    // Returns the new bone index.
    int32_t BindToBone(tvect* bone);
    // Stores an absolute position relative to bone (the vertex's own when
    // nullptr); p receives GetPos.
    void SetPos(int32_t x, int32_t y, TPoint& p, tvect* bone = nullptr);
    void MoveBy(int32_t dx, int32_t dy);
    // angle in radians, about (cx, cy); only a vertex with a handle turns.
    void Rotate(double angle, double cx, double cy, double scale);
    void ExtendBounds(TRect& r);
    int ControlCount() const;

    int32_t Y = 0;
    int32_t X = 0;
    int16_t Bone = 0;
    tmpoint* Handle = nullptr;  // held by the view's handle list
    tgobject* Shape = nullptr;  // not owned
    bool HandlesEnabled = true;
    std::array<std::unique_ptr<tvPoint>, 4> Controls;

private:
    tvect* boneAt(int32_t index) const;
    int32_t boneIndex(const tvect* bone) const;
    void writeRecord(platform::ByteWriter& out, bool compact) const;
    void placeControl(int k, double angleDeg, TPoint centre, tp3d* display);
};

class tvect : public tgobject {
public:
    // parent: the bone this one will hang on (AddChild attaches it); bones:
    // the bone list it is appended to, when given. Neither is owned.
    tvect(tvect* parent, int16_t id, int32_t angle, int32_t length, BoneList* bones);
    ~tvect() override;

    // The bone record, little-endian: int16 Kind, int16 Id, int16 Flags,
    // float32 Length, float32 Angle, one uint16 key per phase of the
    // skeleton, int16 ChildCount, then the children's records (pre-order).
    // The bones enter the list in pre-order. A cut or impossible record (a
    // Length beyond kMaxBoneLength or not a number) raises ReadFailure.
    static std::unique_ptr<tvect> CreateFromStream(tvect* parent, Stream* stream, BoneList* bones);
    static std::unique_ptr<tvect> CreateFromStream(tvect* parent, platform::ByteCursor& in, BoneList* bones);

    virtual std::string Signature();
    virtual void SaveToStream(Stream* stream);
    virtual void SaveCompact(Stream* stream);
    virtual double AbsAngle();
    virtual void CalcEnd(TPoint3D& p);
    virtual void BonePoint(int32_t x, int32_t y, TPoint& p);
    virtual void SetEnd(TPoint3D p, TPoint3D& q);
    // Takes the bone as the last child; returns it (nullptr for nullptr).
    virtual tvect* AddChild(std::unique_ptr<tvect> bone);
    virtual tvect* GetChild(int32_t index);
    virtual void CreateHandles(tp3d* display, int32_t level);
    virtual void RemoveHandles();
    virtual tvect* HitTest(int32_t x, int32_t y);
    virtual void SetDepth(int32_t z);
    virtual void SetPoseTarget(int32_t length, int32_t angle, int32_t step);
    virtual void SelectPhase(int32_t phase);
    virtual uint16_t StoreKey(int32_t phase);
    virtual void GetBounds(tp3d* display, TRect& r);
    virtual int32_t PhaseCount();
    virtual int32_t AddPhase();
    virtual void Animate(int32_t time);
    virtual void SetModified(bool value);
    virtual uint8_t GetSize();
    virtual uint8_t GetTrackKind();
    // The view projects flat while it draws a figure of a foreground track;
    // nothing without a view.
    void UseTrackProjection(tp3d* display);
    void HandleMoved(int16_t id, tp3d* display, double& x, double& y, double& z) override;
    void DrawOutline(tp3d* display) override;
    void Draw(tp3d* display) override;
    tvect* AsBone() override { return this; }

    // -1 for a bone that never had children.
    int32_t CountChildren() const;
    trobot* GetRobot();
    // Moves the start (a coordinate of KeepCoord stays) and all that hangs on
    // the bone; z is the depth of the edit handles.
    void MoveStart(int32_t x, int32_t y, TPoint3D& p, int32_t z);
    void RunMotors(int32_t time);

    // While a figure draws its shapes, the first point of each bone places
    // the bone as BonePoint always does and the bone's other points reuse
    // that placement: nothing moves a bone while its shapes draw. Made on
    // the root for the span of the drawing.
    class [[nodiscard]] DrawPlacement {
    public:
        explicit DrawPlacement(tvect& root);
        ~DrawPlacement();
        DrawPlacement(const DrawPlacement&) = delete;
        DrawPlacement& operator=(const DrawPlacement&) = delete;

    private:
        tvect& m_root;
    };

    uint8_t Phase = 0;
    std::array<uint16_t, 9> Keys {};
    TPoint3D EndPoint;
    tvect* Parent = nullptr;     // not owned
    tmpoint* Handle = nullptr;   // held by the view's handle list
    std::unique_ptr<TMotor> Motor;
    float Length = 0;
    float Angle = 0;
    float TargetLength = 0;
    float TargetAngle = 0;
    float FromLength = 0;
    float FromAngle = 0;
    float MotorAngle = 0;
    float MotorLength = 0;
    tvect* Root = nullptr;       // not owned; a root is its own

protected:
    struct ReadLimits {
        int32_t bones = 0;
    };
    void readBone(platform::ByteCursor& in, BoneList* bones, ReadLimits& limits, int32_t depth);
    void readChildren(platform::ByteCursor& in, BoneList* bones, ReadLimits& limits, int32_t depth);
    void writeBone(platform::ByteWriter& out, bool compact);
    // The child count is 16 bits wide except in a compact bone.
    void writeChildren(platform::ByteWriter& out, bool compact, bool wideCount);
    bool flipped() const;
    // CalcEnd with the absolute angle and the size worked out.
    void placeEnd(double absAngle, int32_t size);
    void placeRotatePoint(int32_t z);
    void drawLine(tp3d* display);

private:
    // Sine and cosine of the angle last asked for, for the bone's direction
    // and for the sideways offset of its points: a frame projects many
    // points of one bone at one angle.
    struct SinCos {
        double angle = std::numeric_limits<double>::quiet_NaN();
        double sin = 0;
        double cos = 0;
        void of(double a)
        {
            if (a == angle)
                return;
            angle = a;
            sin = std::sin(a);
            cos = std::cos(a);
        }
    };
    void signature(std::string& out, int32_t depth);
    bool placedNow() const { return Root && Root->m_placement != 0 && m_placedIn == Root->m_placement; }
    std::vector<std::unique_ptr<tvect>> m_children;
    SinCos m_direction;
    SinCos m_side;
    // The placement this bone's cached size belongs to; on a root, the
    // placement under way (0: none) and a count that numbers them.
    uint32_t m_placedIn = 0;
    uint32_t m_placement = 0;
    uint32_t m_placements = 0;
    uint8_t m_placedSize = 0;
    // The placement the absolute angle below was worked out in.
    uint32_t m_angleIn = 0;
    double m_placedAngle = 0;
};

// The bone an entry of a bone list is, or nullptr (an empty slot or another
// kind of object).
inline tvect* BoneOf(tgobject* entry) { return entry ? entry->AsBone() : nullptr; }

class tskelet : public tvect {
public:
    // bones: the list the skeleton enters first; not owned.
    tskelet(const std::string& name, BoneList* bones);

    // The skeleton record, little-endian: int16 Kind, 4 reserved bytes, the
    // name (length byte and 7 characters), int16 Id, int16 Flags, uint8 phase
    // count, int16 ChildCount, then the bone records. On a failure the bone
    // list is left as it was.
    static std::unique_ptr<tskelet> CreateFromStream(Stream* stream, BoneList* bones);

    void SaveToStream(Stream* stream) override;
    void SaveCompact(Stream* stream) override;
    void SetEnd(TPoint3D p, TPoint3D& q) override;
    void CreateHandles(tp3d* display, int32_t level) override;
    int32_t PhaseCount() override;
    // -1 and no change when the skeleton already has seven phases.
    int32_t AddPhase() override;
    uint8_t GetSize() override;
    uint8_t GetTrackKind() override;
    void Draw(tp3d* display) override;

    void SetFlip(bool value, int32_t time);

    std::string Name;  // Windows-1250 bytes, at most 8
    uint8_t Reserved[4] = {};
    uint8_t PhaseCountField = 0;
    uint8_t Size = 50;
    bool Flipped = false;
    int16_t TrackKind = 0;

protected:
    // Reads the record into this skeleton (an actor reads itself this way).
    void ReadFromStream(Stream* stream, BoneList* bones);
    void ReadFromStream(platform::ByteCursor& in, BoneList* bones);
};

}
