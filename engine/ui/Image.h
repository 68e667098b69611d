// Image: a picture as a widget, from a file or an atlas frame, changeable with loadTexture. The
// content size follows the picture unless it was given another size, which stretches it (cut in
// nine when slicing is on). Not bright, it is drawn in grey. Touch is off by default.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/ImagePart.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Image : public Widget {
public:
    // Anchor (0.5, 0.5).
    static std::shared_ptr<Image> create(const std::string& name = "",
                                         ImageSource source = ImageSource::File);
    Image();

    void loadTexture(const std::string& name, ImageSource source = ImageSource::File);
    const std::string& getImageName() const { return m_image.getName(); }
    ImageSource getImageSource() const { return m_image.getSource(); }
    // The picture's own size; zero when there is none.
    Size getImageSize() const { return m_image.getSize(); }
    // Cut the picture in nine around the centre `capInsets` (empty: the middle third).
    void setSliced(bool sliced, Rect capInsets = {});

    void draw(RenderContext& context, const Affine& toWorld) override;

private:
    ImagePart m_image;
    Size m_adoptedSize;  // the picture's size as last taken over as the content size
};

}  // namespace engine::ui
