// web/page/fitting.js -- how the picture shows at the size the stage gives it. No DOM: Node tests it
// as it is.

// Whether the picture, `pictureWidth` pixels wide, shown `shownWidth` CSS pixels wide at `pixelRatio`
// device pixels a CSS pixel, takes a whole number of device pixels per picture pixel (within a
// hundredth), so that it can be drawn crisp rather than smoothed.
export function showsCrisp({ shownWidth, pixelRatio, pictureWidth }) {
  if (!(shownWidth > 0 && pixelRatio > 0 && pictureWidth > 0)) return false;
  const scale = (shownWidth * pixelRatio) / pictureWidth;
  return Math.abs(scale - Math.round(scale)) < 0.01;
}
