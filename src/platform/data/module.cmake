# Plain data shared by the asset loaders, text, drawing and physics: header only.
