#pragma once
// The vector shapes that actors wear: lines, boxes, ellipses, half ellipses,
// triangles, three kinds of star, text, metafile and bitmap pictures, and
// groups. Every shape is anchored by vertices bound to the actor's bones, is
// read from and written to a stream by a 16-bit tag, and draws itself on a
// display's canvas through the projection, shading its colours with the
// display's atmosphere and scaling its line width with the depth.
//
// Units: vertices are world units (y up); outlines, bounds of picture shapes
// and hit tests are screen pixels. Colours are stored colour words (low byte
// red, then green, blue; the high byte is a weight the path drawing reads).
//
// Ownership: a shape owns its vertices, its picture data and (a group) its
// children. The actor, its bone list and the displays are only referred to.
// Drawing reads and sets the drawing state of the view it draws on
// (DrawState.h: RegionMode, ShapeRegion, PenStyle, RopMode, OutlineXor): a
// shape is drawn by one thread at a time, and its Draw is never re-entered.

#include "engine/core/geometry/DrawState.h"
#include "engine/core/geometry/MPoint.h"
#include "engine/core/shapes/UZOTAJpeg.h"
#include "engine/core/shapes/VObjectsOutline.h"
#include "engine/core/skeleton/vectors.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {
class EmfPicture;
}

namespace engine {

// Style bits of ShapeFlags (the flags word of the path drawing).
inline constexpr int32_t sfBezier = 1;
inline constexpr int32_t sfNoFill = 4;
inline constexpr int32_t sfSingleStroke = 8;
inline constexpr int32_t sfNoOutline = 16;
inline constexpr int32_t sfOpen = 32;

// Flags2 bits of a bitmap shape.
inline constexpr uint8_t kPictureTransparent = 1;
inline constexpr uint8_t kPictureJpeg = 8;

// Shape tags: the low byte of the stored tag.
inline constexpr int16_t kTagLine = 3;
inline constexpr int16_t kTagBox = 7;
inline constexpr int16_t kTagEllipse = 8;
inline constexpr int16_t kTagHalfEllipse = 9;
inline constexpr int16_t kTagTriangle = 10;
inline constexpr int16_t kTagMetaPict = 13;
inline constexpr int16_t kTagText = 15;
inline constexpr int16_t kTagBitmap = 16;
inline constexpr int16_t kTagGroup = 18;
inline constexpr int16_t kTagCustomStar = 28;
inline constexpr int16_t kTagRoundStar = 31;
inline constexpr int16_t kTagScrew = 32;

inline constexpr int16_t kMaxMixMode = 11;
// Groups nest no deeper than this in a stored shape; deeper ones are refused.
inline constexpr int32_t kMaxGroupNesting = 32;

// Raster operations by MixMode mod 11: binary ones for path shapes, picture
// copy operations for picture shapes.
extern const std::array<int32_t, 11> MixRopTable;
extern const std::array<uint32_t, 11> MixCopyTable;

// Mixes a colour towards the atmosphere colour by the atmosphere's mode and
// amount and the depth (0..500); the colour's high byte is kept.
uint32_t ShadeColor(uint32_t color, const TAtmospherePart& atm, int32_t depth);
// A world point on the display's surface at the display's current depth.
TPoint ScreenPoint(TPoint p, tp3d* display);

class tvobject : public tgobject {
public:
    // An empty shape of the actor (nullptr: a shape whose vertices are
    // absolute); its Owner is the actor's bone list.
    explicit tvobject(tskelet* actor);
    ~tvobject() override;
    tvobject(const tvobject&) = delete;
    tvobject& operator=(const tvobject&) = delete;

    // Reads the record after the tag (the factory has read the tag). A record
    // cut short, or one that cannot be right, raises ReadFailure.
    virtual void CreateFromStream(platform::ByteCursor& in);
    // Writes the whole record, tag first.
    virtual void SaveToStream(Stream* stream);

    void Draw(tp3d* display) override;
    // The shape as a one-pixel XOR rubber band.
    void DrawOutline(tp3d* display) override;
    // The rubber band of the last drawn outline shifted by (dx, dy).
    virtual void DrawOutlineAt(tp3d* display, int32_t dx, int32_t dy);
    // Moves the rubber band from the last offset to (x, y).
    virtual void DragTo(tp3d* display, int32_t x, int32_t y);
    // The shape (a group: the child) whose outline holds the screen point,
    // or nullptr. Resets DragOffset.
    virtual tvobject* HitTest(tp3d* display, int32_t x, int32_t y, int32_t extra);
    // World bounds; sets Bounds.
    virtual void GetBounds(tp3d* display, TRect& r);
    virtual void GetScreenRect(tp3d* display, TRect& r);

    // Codes: 1 line colour, 2 fill colour, 3 width, 4 shape flags, 5 Flags2,
    // 6 single stroke, 7 outline style (0 outline only, 1 fill only, else
    // both), 8 mix mode (kept within 0..11), 9 open. False for other codes.
    virtual bool SetProp(int32_t code, int32_t value);
    virtual void SetDotted(bool value);
    virtual void SetTransparent(bool value);

    virtual void MoveBy(int32_t dx, int32_t dy, int32_t extra);
    // angle in radians about (cx, cy); only vertices with edit points turn.
    virtual void Rotate(double angle, double cx, double cy, double scale);
    virtual void BindToBone(tvect* bone);
    // Every bone index i becomes map[i]; indices outside the map stay.
    virtual void RemapBones(std::span<const int16_t> map);
    virtual void MirrorX(int32_t axis);
    virtual void MirrorY(int32_t axis);

    virtual void CreateHandles(tp3d* display, int32_t level);
    virtual void RemoveHandles();

    // Group children; the base has none. AddChild takes the shape and
    // returns it (nullptr for nullptr).
    virtual tvobject* AddChild(std::unique_ptr<tvobject> shape);
    virtual tvobject* GetChild(int32_t index);

    TPoint DragOffset;
    // The anchor vertex; in the box family the centre C with its control
    // vertices A (first) and B (second). A line keeps its own list.
    std::unique_ptr<tvPoint> Vertex;
    int16_t MixMode = 0;
    int16_t HandlesShown = 0;
    int16_t Width = 0;
    int16_t ShapeFlags = 0;
    uint32_t LineColor = 0;
    uint32_t FillColor = 0;
    // Screen outline of the last Draw: OutlineCount points are drawn (the
    // vector may hold more).
    std::vector<TPoint> Outline;
    int32_t DrawFlags = 1;
    int32_t OutlineCount = 0;
    tskelet* Actor = nullptr;  // not owned
    TRect Bounds;
    int32_t BoundsWidth = 0;
    int32_t BoundsHeight = 0;
    bool Dotted = false;
    uint8_t Flags2 = 0;

protected:
    friend std::unique_ptr<tvobject> LoadShape(platform::ByteCursor& in, tskelet* actor, int32_t nesting);

    void readBase(platform::ByteCursor& in);
    void writeBase(platform::ByteWriter& out);
    // Pen style and raster operation of the path shapes.
    void beginPathDraw(tp3d* display);
    // Draws (or in region mode builds the region of) the outline.
    void drawOutlinePath(tp3d* display);
    // The screen points of C, A and B; false without a vertex and its two
    // control vertices.
    bool boxScreenPoints(tp3d* display, TPoint& c, TPoint& a, TPoint& b);
    // Sets Outline to the rectangle r as a closed five-point figure.
    void setRectOutline(const TRect& r);
    // BoundsWidth and BoundsHeight from Bounds; a side below 4 grows by 4 at
    // both ends.
    void measureBounds();
    int32_t mixIndex() const;
    // Groups enclosing this shape while it is read.
    int32_t m_nesting = 0;
};

// Reads one shape: a 16-bit tag whose low byte picks the class, then the
// class's record. An unknown tag raises ReadFailure, since nothing after it
// can be read in step. nesting counts the groups that enclose the shape.
std::unique_ptr<tvobject> LoadShape(Stream* stream, tskelet* actor, int32_t nesting = 0);
std::unique_ptr<tvobject> LoadShape(platform::ByteCursor& in, tskelet* actor, int32_t nesting = 0);

class TVLine : public tvobject {
public:
    explicit TVLine(tskelet* actor);
    // A new open line of two vertices at (0, 1) on bone.
    static std::unique_ptr<TVLine> CreateNew(tskelet* actor, tvect* bone);

    void CreateFromStream(platform::ByteCursor& in) override;
    void SaveToStream(Stream* stream) override;
    void Draw(tp3d* display) override;
    void GetBounds(tp3d* display, TRect& r) override;
    void MoveBy(int32_t dx, int32_t dy, int32_t extra) override;
    void Rotate(double angle, double cx, double cy, double scale) override;
    void BindToBone(tvect* bone) override;
    void RemapBones(std::span<const int16_t> map) override;
    void MirrorX(int32_t axis) override;
    void MirrorY(int32_t axis) override;
    void CreateHandles(tp3d* display, int32_t level) override;
    void RemoveHandles() override;
    // The vertex before / after p, cyclically; for a p not in the list the
    // last / the first; nullptr for nullptr.
    tvPoint* PrevPoint(tvPoint* p) override;
    tvPoint* NextPoint(tvPoint* p) override;

    virtual int32_t IndexOfPoint(const tvPoint* p) const;
    tvPoint* GetPoint(int32_t index) const;
    tvPoint* FirstPoint() const;
    tvPoint* LastPoint() const;
    void AddPoint(std::unique_ptr<tvPoint> p);

    std::vector<std::unique_ptr<tvPoint>> Vertices;

private:
    bool curved() const;
    void mirror(int32_t axis, bool horizontal);
};

class TVBox : public tvobject {
public:
    explicit TVBox(tskelet* actor);
    // A new box centred at (0, 0) on bone, controls at (0, 10) and (-10, 0).
    static std::unique_ptr<TVBox> CreateNew(tskelet* actor, tvect* bone);

    // The base fields and the centre vertex with its two controls; a vertex
    // without them raises ReadFailure.
    void CreateFromStream(platform::ByteCursor& in) override;
    void SaveToStream(Stream* stream) override;
    void Draw(tp3d* display) override;
    void GetBounds(tp3d* display, TRect& r) override;
    void MirrorX(int32_t axis) override;
    void MirrorY(int32_t axis) override;
    void CreateHandles(tp3d* display, int32_t level) override;
    void RemoveHandles() override;

protected:
    // Sets up a new shape of the family on bone.
    void initNew(tvect* bone);
    // Writes the base fields and the vertex.
    void saveBox(Stream* stream);
    // Pen style, raster operation and the screen points of C, A and B; false,
    // with no outline and an empty region, while the vertex lacks a control.
    bool beginBoxDraw(tp3d* display, TPoint& c, TPoint& a, TPoint& b);
    // For the picture shapes: pen style, and Bounds set to the upright
    // rectangle; the canvas, or null with an empty region when the vertex
    // lacks a control or nothing draws.
    platform::Canvas* beginPictureDraw(tp3d* display);
    // World bounds over A, K0, K1, A' and, unless half, K2 and K3.
    void boxBounds(bool half, TRect& r);
    void mirrorHandles(int32_t axis, bool horizontal);
};

class TVEllipse : public TVBox {
public:
    explicit TVEllipse(tskelet* actor);
    static std::unique_ptr<TVEllipse> CreateNew(tskelet* actor, tvect* bone);
    void Draw(tp3d* display) override;
};

class TVhalfEllipse : public TVBox {
public:
    explicit TVhalfEllipse(tskelet* actor);
    static std::unique_ptr<TVhalfEllipse> CreateNew(tskelet* actor, tvect* bone);
    void Draw(tp3d* display) override;
    void GetBounds(tp3d* display, TRect& r) override;
};

class TVTriangle : public TVBox {
public:
    explicit TVTriangle(tskelet* actor);
    void Draw(tp3d* display) override;
    void GetBounds(tp3d* display, TRect& r) override;
};

class TVCustomStar : public TVBox {
public:
    explicit TVCustomStar(tskelet* actor);
    // A four-rayed full star of depth 10.
    static std::unique_ptr<TVCustomStar> CreateNew(tskelet* actor, tvect* bone);

    void CreateFromStream(platform::ByteCursor& in) override;
    void SaveToStream(Stream* stream) override;
    void Draw(tp3d* display) override;

    uint8_t StarDepth = 0;
    uint8_t StarSweep = 0;
    uint8_t StarRays = 0;
    uint8_t StarRound = 0;

protected:
    void initStar();
    void drawStar(tp3d* display, StarKind kind, bool bezier);
};

class TVRoundStar : public TVCustomStar {
public:
    explicit TVRoundStar(tskelet* actor);
    // A six-rayed star of round 50 and depth 50.
    static std::unique_ptr<TVRoundStar> CreateNew(tskelet* actor, tvect* bone);
    void CreateFromStream(platform::ByteCursor& in) override;
    void Draw(tp3d* display) override;

protected:
    void initRoundStar();
};

class TVScrew : public TVRoundStar {
public:
    explicit TVScrew(tskelet* actor);
    static std::unique_ptr<TVScrew> CreateNew(tskelet* actor, tvect* bone);
    void CreateFromStream(platform::ByteCursor& in) override;
    void Draw(tp3d* display) override;
};

// Text stretched between A' and A on its baseline through C, as high as B
// is from C. Text and FontName are Windows-1250 bytes.
class TVText : public TVTriangle {
public:
    explicit TVText(tskelet* actor);

    void CreateFromStream(platform::ByteCursor& in) override;
    void SaveToStream(Stream* stream) override;
    void Draw(tp3d* display) override;

    std::string Text;
    std::string FontName;
};

// Picture shapes are never turned: their rectangle is centred on C, as wide
// as A is from C horizontally and as high as B is vertically.
class TVMetaPict : public TVBox {
public:
    explicit TVMetaPict(tskelet* actor);
    ~TVMetaPict() override;

    // After the vertex an enhanced metafile, whose header gives its length.
    // A record that is not a metafile raises ReadFailure; a metafile whose
    // records are damaged is kept as it is and drawn as a frame.
    void CreateFromStream(platform::ByteCursor& in) override;
    void SaveToStream(Stream* stream) override;
    void Draw(tp3d* display) override;
    void HandleMoved(int16_t id, tp3d* display, double& x, double& y, double& z) override;

    // The metafile's bytes as read; written back unchanged.
    std::vector<uint8_t> MetafileBytes;
    // The playable picture; nullptr when the bytes do not make one.
    std::unique_ptr<platform::EmfPicture> Metafile;
};

// A PNG or JPEG picture. The stored bytes stay as read; the decoded picture
// exists only while the shape is active.
class TVBitmap : public TVBox {
public:
    explicit TVBitmap(tskelet* actor);

    void CreateFromStream(platform::ByteCursor& in) override;
    void SaveToStream(Stream* stream) override;
    void Draw(tp3d* display) override;
    void SetActive(bool value) override;
    void SetTransparent(bool value) override;
    void HandleMoved(int16_t id, tp3d* display, double& x, double& y, double& z) override;

    // PNG file bytes, or (Flags2 has kPictureJpeg) a JPEG header and data.
    std::vector<uint8_t> ImageStream;
    // Decoded, 32-bit; null while inactive or when the bytes do not decode.
    QImage Picture;
    bool PictureTransparent = false;
    // White where the picture shows the background; only while transparent.
    QImage Mask;
    uint32_t TransparentColor = 0;

private:
    void decodePicture();
    void buildMask();
};

class TvGroup : public TVBox {
public:
    explicit TvGroup(tskelet* actor);
    ~TvGroup() override;

    // Tag 18, the handle vertex, a 16-bit child count and the children's
    // records; no base fields.
    void CreateFromStream(platform::ByteCursor& in) override;
    void SaveToStream(Stream* stream) override;
    // The children in list order: the last ends on top.
    void Draw(tp3d* display) override;
    void SetActive(bool value) override;
    bool SetProp(int32_t code, int32_t value) override;
    void MoveBy(int32_t dx, int32_t dy, int32_t extra) override;
    void Rotate(double angle, double cx, double cy, double scale) override;
    void MirrorX(int32_t axis) override;
    void MirrorY(int32_t axis) override;
    void BindToBone(tvect* bone) override;
    // The handle point and every child: a grouped shape's vertices name
    // bones as any other shape's do.
    void RemapBones(std::span<const int16_t> map) override;
    void SetDotted(bool value) override;
    tvobject* HitTest(tp3d* display, int32_t x, int32_t y, int32_t extra) override;
    void DragTo(tp3d* display, int32_t x, int32_t y) override;
    void GetBounds(tp3d* display, TRect& r) override;
    tvobject* AddChild(std::unique_ptr<tvobject> shape) override;
    tvobject* GetChild(int32_t index) override;
    void CreateHandles(tp3d* display, int32_t level) override;
    void RemoveHandles() override;
    void HandleMoved(int16_t id, tp3d* display, double& x, double& y, double& z) override;

    std::vector<std::unique_ptr<tvobject>> Children;
    tp3d* HandleDisplay = nullptr;  // not owned
};

}
