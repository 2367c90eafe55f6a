// Gradient fills: stops and the linear and rectangular gradient kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "xlr/core/ExcelColor.h"

namespace xlr {

enum class TGradientType : int32_t { Linear = 0, Rectangular = 1 };

// The constructor checks the position, but FPosition is public, and a default stop sits at 0 with
// automatic colour None.
struct TGradientStop {
  double FPosition = 0;  // 0..1
  TExcelColor FColor;

  TGradientStop() = default;
  TGradientStop(TExcelColor color, double position) : FColor(color) { Set_Position(position); }

  double Position() const { return FPosition; }
  void Set_Position(double v);  // 0..1, else XlrErr 5
  const TExcelColor& Color() const { return FColor; }

  // Positions compare exactly, colours through CompareTo with rounded tints.
  bool operator==(const TGradientStop& o) const { return FPosition == o.FPosition && FColor == o.FColor; }
  int32_t CompareTo(const TGradientStop& o) const;
  int32_t GetHashCode() const;
};

class TExcelGradient {
public:
  virtual ~TExcelGradient() = default;

  TGradientType GradientType() const { return FGradientType; }
  // Returns a copy; changing it leaves the gradient unchanged.
  std::vector<TGradientStop> Stops() const { return FStops; }
  // Copies the stops as given; positions are not checked again here.
  void Set_Stops(std::span<const TGradientStop> stops) { FStops.assign(stops.begin(), stops.end()); }
  // Replaces all stops with n default ones; a negative n leaves the list empty.
  void CreateStops(int32_t n) { FStops.assign(size_t(n < 0 ? 0 : n), TGradientStop()); }

  // Copies the whole object as its dynamic type, stops and subclass fields included.
  virtual std::unique_ptr<TExcelGradient> Clone() const = 0;
  // Same class and type, the same stops; subclasses add their own fields.
  virtual bool Equals(const TExcelGradient& o) const;
  virtual int32_t GetHashCode() const;

protected:
  explicit TExcelGradient(TGradientType t) : FGradientType(t) {}
  // FStops is declared before FGradientType, so members initialise in the order this list shows.
  TExcelGradient(TGradientType t, std::span<const TGradientStop> stops)
      : FStops(stops.begin(), stops.end()), FGradientType(t) {}

  std::vector<TGradientStop> FStops;
  TGradientType FGradientType;
};

class TExcelLinearGradient : public TExcelGradient {
public:
  TExcelLinearGradient() : TExcelGradient(TGradientType::Linear) {}
  TExcelLinearGradient(std::span<const TGradientStop> stops, double rotationAngle)
      : TExcelGradient(TGradientType::Linear, stops), FRotationAngle(rotationAngle) {}

  double RotationAngle() const { return FRotationAngle; }
  // Not range checked, unlike the rectangular sides.
  void Set_RotationAngle(double v) { FRotationAngle = v; }

  std::unique_ptr<TExcelGradient> Clone() const override { return std::make_unique<TExcelLinearGradient>(*this); }
  bool Equals(const TExcelGradient& o) const override;
  int32_t GetHashCode() const override;

private:
  double FRotationAngle = 0;
};

class TExcelRectangularGradient : public TExcelGradient {
public:
  TExcelRectangularGradient() : TExcelGradient(TGradientType::Rectangular) {}
  // Sides 0..1, else XlrErr 5.
  TExcelRectangularGradient(std::span<const TGradientStop> stops, double top, double left, double bottom, double right);

  double Top() const { return FTop; }
  double Left() const { return FLeft; }
  double Bottom() const { return FBottom; }
  double Right() const { return FRight; }
  void Set_Top(double v);
  void Set_Left(double v);
  void Set_Bottom(double v);
  void Set_Right(double v);

  std::unique_ptr<TExcelGradient> Clone() const override {
    return std::make_unique<TExcelRectangularGradient>(*this);
  }
  bool Equals(const TExcelGradient& o) const override;
  int32_t GetHashCode() const override;

private:
  // Sides start at 0; the setters keep them within 0..1.
  double FTop = 0, FLeft = 0, FBottom = 0, FRight = 0;
};

}  // namespace xlr
