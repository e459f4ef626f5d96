#pragma once
// The actor: a skeleton that wears vector shapes, one shape list per phase
// (1..7 phases), moved frame by frame by slides, animated by its robot's
// motors and drawn on a display.
//
// Stored forms, little-endian:
// - actor record: the skeleton record with all bones; per phase 0..count-1
//   an int16 shape count and the shape records, the last shape of the list
//   first; an int16 link count, always 0.
// - actor file (.act): uint32 reserved (not checked), uint32 ActorFileMagic,
//   then one actor record.
// - pose record: int16 flags, uint8 phase, the packed point (X div 10,
//   Y div 10, Z as int16), then (length, angle) bytes for every entry of the
//   bone list whose flags lack kBoneLocked.
//
// Units: positions are world units; a pose length byte is 20 units, an angle
// byte AngleUnit degrees.
//
// Ownership: an actor owns its shapes (per phase), its bones (through the
// skeleton), its working slide and its ghost. Bones is the bone list every
// bone and shape refers to; entry 0 is the actor itself. The display and the
// edit handles are only referred to. Main thread only (or the one thread that
// owns the actor). Whether actors make edit handles and a ghost is the view's
// choice (its Switches: NoHandles and GhostEnabled, DrawState.h), which the
// program makes for the views it makes.

#include "engine/core/actors/USlide.h"
#include "engine/core/shapes/VObjects.h"
#include "engine/core/skeleton/vectors.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum TTrackKind : int16_t {
    tkActor = 0,
    tkStatic = 1,
    tkBkground = 2,
    tkFground = 3,
};

inline constexpr uint32_t ActorFileMagic = 0x00AC7084;
inline constexpr int kActorFileHeadSize = 8;
inline constexpr int16_t kActorKind = 5;
inline constexpr int32_t kActorVisible = 1;
// Phase lists: one per selectable phase 0..7.
inline constexpr int kPhaseLists = 8;

// The angle byte of a pose record: the rounded angle raised by 360 when
// negative and lowered by 360 when above 359 (once each), then divided by
// AngleUnit, truncating: 0..59 within -359..359, 60 for 725.
uint8_t PoseRecordAngleByte(double angle);

using ShapeList = std::vector<std::unique_ptr<tvobject>>;

class tactor : public tskelet {
public:
    // An empty, visible, enabled actor of one phase with no shapes.
    explicit tactor(const std::string& name);
    ~tactor() override;

    // Reads an actor record. A stream with nothing left gives an empty actor;
    // a positive link count is passed over (no link records exist). A cut
    // record raises the read error.
    static std::unique_ptr<tactor> CreateFromStream(Stream* stream);
    static std::unique_ptr<tactor> CreateFromStream(platform::ByteCursor& in);

    // The actor's record (full form). Selecting the phases stores the pose
    // into the current phase's keys first.
    void SaveToStream(Stream* stream) override;
    // Skeleton compact form, then per phase a count byte and the shapes
    // first to last. No reader exists.
    void SaveCompact(Stream* stream) override;

    void Draw(tp3d* display) override;
    void DrawGhost(tp3d* display);
    // Passes value to every shape of every phase; the actor's own Active
    // stays as it is.
    void SetActive(bool value) override;
    void CreateHandles(tp3d* display, int32_t level) override;
    void RemoveHandles() override;
    void SetDepth(int32_t z) override;
    // phase is limited to 0..7; the bones take it when they have it, the
    // shapes take it or the last phase.
    void SelectPhase(int32_t phase) override;
    void GetBounds(tp3d* display, TRect& r) override;
    void SetModified(bool value) override;

    virtual void ReadPose(Stream* stream);
    // The pose record at the cursor (a list of poses read in one pass).
    void ReadPose(platform::ByteCursor& in);
    // Reads a pose record (its phase byte is passed over) and starts an
    // interpolation towards it from the current pose.
    virtual void ReadPoseTarget(Stream* stream);
    virtual void WritePose(Stream* stream);
    // Step -1 jumps to the slide, 0 starts a new key, 1..20 advance the
    // interpolation; time is the motors' time in ticks.
    virtual void ApplySlide(tSlide* slide, int32_t step, int32_t time);

    // A copy in the present pose, through the stream form.
    std::unique_ptr<tactor> Clone();
    // nullptr outside the current phase's list.
    tvobject* GetShape(int32_t index) const;
    // Inserts at index limited to 0..Count-1; nullptr is ignored.
    void InsertShape(std::unique_ptr<tvobject> shape, int32_t index);
    // The topmost shape of the current phase under the screen point, or
    // nullptr; sets SelectedShape.
    tvobject* ShapeAt(tp3d* display, int32_t x, int32_t y, int32_t mode);
    // Bone ids become bone-list indices, in the bones and in the vertices of
    // every phase's shapes. Ids not in the list map to 0 (the actor).
    void RenumberBones();
    bool IsVisible() const { return TestFlag(Flags, kActorVisible); }
    bool IsLocked() const { return Locked; }
    void SetLocked(bool value);

    // The bone list: this actor first, then its bones in pre-order.
    BoneList Bones;
    std::function<void(tp3d*)> OnDraw;
    bool Locked = false;
    // The view the handles are on while they are shown; not owned.
    tp3d* Display = nullptr;
    ShapeList* Shapes = nullptr;  // the current phase's entry of PhaseShapes
    std::array<ShapeList, kPhaseLists> PhaseShapes;
    int32_t SelectedShape = -1;
    std::string FileName;
    bool Posed = false;
    TPoint3D PrevPosition;
    TPoint3D TargetPosition;
    bool HandlesShown = false;
    int32_t HandleLevel = 0;
    std::unique_ptr<tSlide> Slide;
    std::unique_ptr<tactor> Ghost;
    bool TrackEnabled = true;
    int16_t SavedState = 0;
    bool Modified = false;

private:
    void readPose(platform::ByteCursor& in, bool target);

    // Set while Clone runs: the handles it makes again bring no ghost.
    bool m_cloning = false;
};

// nullptr when the file does not exist or is not an actor file; a cut actor
// record raises the read error.
std::unique_ptr<tactor> LoadActorFile(const std::filesystem::path& fileName);
// nullptr for no stream.
std::unique_ptr<tactor> LoadActor(Stream* stream);

}
